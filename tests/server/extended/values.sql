-- Tables of the server test of the values the extended form keeps whole
-- (test_values.c): generated from this file by the DDL reader with
-- corvenda-gen --extended, loaded into the database corvenda_values of the
-- test server.  utf8mb4, the connection's set.
DROP TABLE IF EXISTS val_all, val_vkey, val_prefix, val_cut, val_page;

-- A column of every type beyond the plug-in's codes, nullable, with a
-- BINARY key.
CREATE TABLE val_all (
    id     BINARY(16) NOT NULL,
    title  VARCHAR(20) NOT NULL,
    notes  TEXT,
    body   MEDIUMTEXT,
    doc    JSON,
    tiny   TINYBLOB,
    data   LONGBLOB,
    code   BINARY(4),
    tag    VARBINARY(10),
    bchar  CHAR(3) CHARACTER SET binary,
    bvar   VARCHAR(6) CHARACTER SET binary,
    flags  BIT(12),
    wide   BIT(64),
    made   YEAR,
    addr4  INET4,
    addr6  INET6,
    uid    UUID,
    essay  VARCHAR(2000),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A VARBINARY key: 'a' and 'a\0' are two keys.
CREATE TABLE val_vkey (
    k  VARBINARY(20) NOT NULL,
    v  VARCHAR(10),
    PRIMARY KEY (k)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A key on a prefix of a BLOB.
CREATE TABLE val_prefix (
    data  BLOB NOT NULL,
    note  VARCHAR(20),
    PRIMARY KEY (data(20))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Altered by the test after the code was generated: values longer than
-- their members.
CREATE TABLE val_cut (
    id    INT NOT NULL,
    name  VARCHAR(5),
    n     INT,
    b     VARBINARY(4),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Pages of long texts.
CREATE TABLE val_page (
    id    INT NOT NULL,
    body  LONGTEXT,
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
