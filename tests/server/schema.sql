-- Tables of the server tests: together they cover every type code that the
-- generator supports, keys of every kind and names that need quoting.
-- model.json describes the same tables as a host hands them to the plug-in;
-- change both together.  latin1 throughout, so a declared text length is its
-- byte length.

-- Every type, an auto-increment key, nullable columns with and without
-- comments.  wide_decimal (precision above 18) and long_text are 400-byte
-- texts; big_alt, double_alt and text30 are columns that a host may describe
-- with the codes 13, 18 and 23.
CREATE TABLE all_types (
    id            INT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'Row number',
    tiny_s        TINYINT COMMENT 'Signed 1-byte integer',
    tiny_u        TINYINT UNSIGNED,
    small_s       SMALLINT COMMENT 'Signed 2-byte integer',
    small_u       SMALLINT UNSIGNED,
    medium_s      MEDIUMINT,
    medium_u      MEDIUMINT UNSIGNED COMMENT 'Unsigned 3-byte integer',
    int_s         INT,
    int_u         INT UNSIGNED COMMENT 'Unsigned 4-byte integer',
    big_s         BIGINT,
    big_u         BIGINT UNSIGNED COMMENT 'Unsigned 8-byte integer',
    big_alt       BIGINT,
    float_v       FLOAT COMMENT 'Single precision',
    double_v      DOUBLE,
    double_alt    DOUBLE,
    price         DECIMAL(18,4) COMMENT 'Money',
    wide_decimal  DECIMAL(30,10),
    code          CHAR(10) COMMENT 'Fixed-length text',
    label         VARCHAR(32),
    size          ENUM('small','medium','large') COMMENT 'One of three',
    text30        VARCHAR(30),
    day           DATE COMMENT 'Calendar day',
    clock         TIME,
    moment        DATETIME COMMENT 'Day and time',
    stamp         TIMESTAMP NULL DEFAULT NULL,
    vintage       YEAR,
    long_text     TEXT COMMENT 'Long text',
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COMMENT='Every supported type';

-- A natural key supplied by the caller; a column whose name is not ASCII,
-- which has no record member and which the functions leave alone.
CREATE TABLE country (
    iso_code    CHAR(2) NOT NULL COMMENT 'ISO 3166 code',
    name        VARCHAR(40) NOT NULL,
    `größe`     INT COMMENT 'Size',
    population  BIGINT UNSIGNED COMMENT 'Inhabitants',
    area        DOUBLE,
    PRIMARY KEY (iso_code)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COMMENT='Countries';

-- A composite key, its parts not first in the table.
CREATE TABLE stock_level (
    quantity    INT NOT NULL COMMENT 'Pieces in stock',
    warehouse   SMALLINT UNSIGNED NOT NULL COMMENT 'Warehouse number',
    item        INT NOT NULL,
    note        VARCHAR(20),
    PRIMARY KEY (warehouse, item)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Every column is a key column (a link table); its name is a reserved word.
CREATE TABLE `group` (
    user_id     INT NOT NULL COMMENT 'Member',
    group_id    INT NOT NULL COMMENT 'Group',
    PRIMARY KEY (user_id, group_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COMMENT='Group membership';

-- No key column at all.
CREATE TABLE event_log (
    at          DATETIME NOT NULL COMMENT 'When',
    level       TINYINT NOT NULL,
    message     VARCHAR(100) NOT NULL COMMENT 'What happened',
    detail      TEXT
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A table name that is no plain identifier, columns named with reserved words
-- and with characters that C string literals and SQL identifiers must escape,
-- comments that hold comment marks.
CREATE TABLE `order-line` (
    line_id     INT UNSIGNED NOT NULL AUTO_INCREMENT,
    `order`     INT NOT NULL COMMENT 'Order number',
    `desc`      VARCHAR(60) COMMENT 'Description */ not the end /*',
    qty         SMALLINT NOT NULL,
    `ship "to"` VARCHAR(20) COMMENT 'Address',
    `back``tick` SMALLINT UNSIGNED,
    PRIMARY KEY (line_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COMMENT='Lines of an order */';
