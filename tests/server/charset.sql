-- Texts in character sets other than the connection's: the server converts
-- every text to the connection's set, where a character may take more bytes
-- than in the column's own.  Written in UTF-8.  corvenda-gen generates these
-- tables from this file, from mariadb-dump's output and from the live server.

-- Accented letters: one byte each in latin1, two in UTF-8.
CREATE TABLE text_latin1 (
    id      INT NOT NULL,
    name    VARCHAR(10) NOT NULL COMMENT 'Ten letters',
    code    CHAR(4),
    season  ENUM('été','hiver'),
    marks   SET('à','ç','ü'),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Chinese characters: two bytes each in gbk, three in UTF-8.
CREATE TABLE text_gbk (
    id      INT NOT NULL,
    name    VARCHAR(10) NOT NULL COMMENT '十个字',
    code    CHAR(4),
    season  ENUM('春夏秋','冬'),
    marks   SET('甲','乙','丙'),
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
