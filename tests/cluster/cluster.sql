-- The table of the cluster tests: generated with corvenda-gen --extended and
-- loaded into the database corvenda_cluster of the test cluster.
DROP TABLE IF EXISTS cluster_item;

CREATE TABLE cluster_item (
    id     INT UNSIGNED NOT NULL AUTO_INCREMENT,
    label  VARCHAR(32) NOT NULL,
    qty    INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
