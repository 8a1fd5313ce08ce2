-- The table of bench/paging: corvenda-gen --extended generates its files.
DROP TABLE IF EXISTS bench_page;
CREATE TABLE bench_page (
    id       INT UNSIGNED NOT NULL AUTO_INCREMENT,
    name     VARCHAR(40) NOT NULL,
    amount   DECIMAL(10,2) NOT NULL DEFAULT 0.00,
    created  DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    note     VARCHAR(100),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
