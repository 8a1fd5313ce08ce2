-- Tables of the server test of the extended form (corvenda-gen --extended):
-- generated from this file by the DDL reader, loaded into the database
-- corvenda_extended of the test server, and linked into one program with
-- test_extended.c.  latin1 throughout, so a declared text length is its byte
-- length.
DROP TABLE IF EXISTS ext_types, ext_account, ext_note, ext_bytes, ext_group, ext_solo;

-- A nullable column of every type code of the plug-in, without defaults
-- (the types beyond them, TEXT among them: values.sql).
CREATE TABLE ext_types (
    id         INT UNSIGNED NOT NULL AUTO_INCREMENT,
    tiny_s     TINYINT,
    tiny_u     TINYINT UNSIGNED,
    small_s    SMALLINT,
    small_u    SMALLINT UNSIGNED,
    medium_s   MEDIUMINT,
    int_s      INT,
    int_u      INT UNSIGNED,
    big_s      BIGINT,
    big_u      BIGINT UNSIGNED,
    float_v    FLOAT,
    double_v   DOUBLE,
    price      DECIMAL(18,4),
    code       CHAR(10),
    label      VARCHAR(32),
    size       ENUM('small','medium','large'),
    day        DATE,
    clock      TIME,
    moment     DATETIME,
    stamp      TIMESTAMP NULL DEFAULT NULL,
    vintage    YEAR,
    big_price  DECIMAL(30,4),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Defaults of every kind, a unique column and a nullable column with a
-- default.
CREATE TABLE ext_account (
    id        BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    email     VARCHAR(64) NOT NULL,
    balance   DECIMAL(10,2) NOT NULL DEFAULT 0.00,
    level     INT NOT NULL DEFAULT 1,
    nickname  VARCHAR(20) DEFAULT 'anon',
    created   DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    touched   TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (id),
    UNIQUE KEY uq_ext_account_email (email)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A composite key the caller supplies, for delete and paging.
CREATE TABLE ext_note (
    owner  INT NOT NULL,
    seq    INT NOT NULL,
    body   VARCHAR(40),
    PRIMARY KEY (owner, seq)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Bytes that may be NULL and bytes with a default: a flagged member is not
-- read (test_batch.c).
CREATE TABLE ext_bytes (
    id    INT UNSIGNED NOT NULL AUTO_INCREMENT,
    data  VARBINARY(16),
    tag   VARBINARY(8) NOT NULL DEFAULT 'none',
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- An auto-increment key the engine numbers per group (Aria), and a table
-- test_batch.c changes to one behind the generated code's back.
CREATE TABLE ext_group (
    g      INT NOT NULL,
    id     INT UNSIGNED NOT NULL AUTO_INCREMENT,
    label  VARCHAR(20),
    PRIMARY KEY (g, id)
) ENGINE=Aria DEFAULT CHARSET=latin1;

CREATE TABLE ext_solo (
    id     INT UNSIGNED NOT NULL AUTO_INCREMENT,
    g      INT NOT NULL,
    label  VARCHAR(20),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
