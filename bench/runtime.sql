-- The table of bench/runtime: twelve columns, an auto-increment key, a
-- nullable text and a column with a default.  corvenda-gen --extended
-- generates its files; the benchmark adds bench_seed, a table like it that
-- holds the rows the selects, updates and reads start from.
DROP TABLE IF EXISTS bench_row, bench_seed;
CREATE TABLE bench_row (
    id        BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    account   INT NOT NULL,
    kind      TINYINT NOT NULL,
    amount    DECIMAL(12,2) NOT NULL,
    price     DOUBLE NOT NULL,
    quantity  INT NOT NULL,
    name      VARCHAR(40) NOT NULL,
    code      CHAR(8) NOT NULL,
    note      VARCHAR(100),
    created   DATETIME NOT NULL,
    day       DATE NOT NULL,
    flags     SMALLINT UNSIGNED NOT NULL DEFAULT 0,
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
