-- Keys, indexes and foreign keys of every kind the DDL reader reads, named
-- by the server's rules: the host tests hold the model of this file to the
-- one the live server gives, and to the one of its mariadb-dump.
CREATE TABLE members (
    id       INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    email    VARCHAR(120) NOT NULL UNIQUE,
    card     CHAR(10) NULL,
    given    VARCHAR(40),
    family   VARCHAR(40),
    sponsor  INT UNSIGNED REFERENCES members (id),
    about    TEXT,
    doubled  INT AS (CHAR_LENGTH(given) * 2) VIRTUAL,
    `primary` INT,
    UNIQUE KEY uq_card (card),
    KEY (family, given),
    KEY (family),
    FULLTEXT (about),
    KEY (about(10)),
    KEY (doubled),
    KEY (`primary`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE books (
    isbn     CHAR(13) NOT NULL,
    title    VARCHAR(200) NOT NULL,
    edition  SMALLINT NOT NULL,
    shelf    VARCHAR(10),
    copy_id  SERIAL,
    PRIMARY KEY (isbn),
    CONSTRAINT uq_title UNIQUE (title, edition),
    CONSTRAINT uq_shelf UNIQUE KEY shelf_place (shelf)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Foreign keys without names and with them, their keys left out where
-- another key begins with their columns; keys added later.
CREATE TABLE loans (
    member_id  INT UNSIGNED NOT NULL,
    day        DATE NOT NULL,
    isbn       CHAR(13) NOT NULL,
    seq        INT NOT NULL,
    clerk      INT UNSIGNED,
    FOREIGN KEY (member_id) REFERENCES members (id),
    CONSTRAINT fk_loans_book FOREIGN KEY ix_book (isbn) REFERENCES books (isbn) ON DELETE CASCADE,
    FOREIGN KEY fk_clerk (clerk) REFERENCES members (id),
    KEY ix_isbn_day (isbn, day)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

ALTER TABLE loans ADD PRIMARY KEY (member_id, day, seq), ADD CONSTRAINT FOREIGN KEY (clerk) REFERENCES members (id);
CREATE UNIQUE INDEX uq_loan_book ON loans (isbn, member_id, day);
ALTER TABLE loans ADD INDEX (clerk, day), ADD KEY (seq);

-- An engine without foreign keys keeps their keys only.
CREATE TABLE notes (
    id      INT NOT NULL PRIMARY KEY,
    member  INT UNSIGNED,
    ticket  INT SERIAL DEFAULT VALUE,
    FOREIGN KEY (member) REFERENCES members (id)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;
