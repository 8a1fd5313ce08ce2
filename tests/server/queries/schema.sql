-- Tables of the server test of query files (corvenda-gen --queries):
-- generated from this file by the DDL reader with queries.sql, loaded into
-- the database corvenda_queries of the test server, and the functions run
-- by test_queries.c.
DROP TABLE IF EXISTS q_item, q_owner, q_types, q_doc;

-- A nullable column of every supported type.
CREATE TABLE q_types (
    id         INT UNSIGNED NOT NULL AUTO_INCREMENT,
    tiny_s     TINYINT,
    tiny_u     TINYINT UNSIGNED,
    small_s    SMALLINT,
    small_u    SMALLINT UNSIGNED,
    medium_s   MEDIUMINT,
    medium_u   MEDIUMINT UNSIGNED,
    int_s      INT,
    int_u      INT UNSIGNED,
    big_s      BIGINT,
    big_u      BIGINT UNSIGNED,
    float_v    FLOAT,
    double_v   DOUBLE,
    price      DECIMAL(18,4),
    wide       DECIMAL(30,10),
    code       CHAR(10),
    label      VARCHAR(32),
    size       ENUM('small','medium','large'),
    day        DATE,
    clock      TIME,
    moment     DATETIME,
    fine       DATETIME(6),
    vintage    YEAR,
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Owners and their items: an item may have no owner, an owner no items.
CREATE TABLE q_owner (
    id    INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    name  VARCHAR(20) NOT NULL,
    boss  INT UNSIGNED NULL
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE q_item (
    id        BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    owner_id  INT UNSIGNED NULL,
    label     VARCHAR(20) NOT NULL,
    weight    DOUBLE NOT NULL DEFAULT 1
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Values held whole, bytes and bits.
CREATE TABLE q_doc (
    id     INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    body   MEDIUMTEXT NULL,
    data   LONGBLOB NULL,
    tag    BINARY(4) NULL,
    flags  BIT(12) NULL
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Altered by the test after generation: a column added, one of another
-- type, one dropped (SELECT * and a table's reads).
CREATE TABLE q_starry (
    id     INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    stars  INT NOT NULL,
    name   VARCHAR(20) NOT NULL,
    seen   INT NOT NULL DEFAULT 1,
    UNIQUE KEY q_starry_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
