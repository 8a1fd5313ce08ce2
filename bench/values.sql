-- The table of bench/values: corvenda-gen --extended generates its files.
DROP TABLE IF EXISTS bench_text, bench_fixed, bench_whole;
CREATE TABLE bench_text (
    id    INT NOT NULL,
    body  LONGTEXT,
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- The longest VARCHAR of utf8mb4 that a record holds in a fixed member
-- (4 x 1024 bytes), and the shortest one it holds whole.
CREATE TABLE bench_fixed (
    id    INT NOT NULL,
    note  VARCHAR(1024),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE bench_whole (
    id    INT NOT NULL,
    note  VARCHAR(1025),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
