-- A lending library: the example of the lookups of the extended form
-- (examples/loans.c, in the README) and the tables of the server test
-- server.extended.lookups.
DROP TABLE IF EXISTS loans, books, members;

-- Unique keys of one column, of a nullable one and of two; a non-unique
-- index; a member may be sponsored by another (a self-reference); columns
-- the server fills on insert and on update; remarks of any length, which
-- the record holds in a block of its own.
CREATE TABLE members (
    id           INT UNSIGNED NOT NULL AUTO_INCREMENT,
    email        VARCHAR(120) NOT NULL,
    card_no      CHAR(10),
    family_name  VARCHAR(60) NOT NULL,
    given_name   VARCHAR(60) NOT NULL,
    sponsor_id   INT UNSIGNED,
    joined_at    DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    changed_at   TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    remarks      TEXT,
    PRIMARY KEY (id),
    UNIQUE KEY uq_members_email (email),
    UNIQUE KEY uq_members_card (card_no),
    UNIQUE KEY uq_members_name (family_name, given_name),
    KEY ix_members_family (family_name),
    CONSTRAINT fk_members_sponsor FOREIGN KEY (sponsor_id) REFERENCES members (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Nothing the server fills: an insert sends nothing more.
CREATE TABLE books (
    isbn    CHAR(13) NOT NULL,
    title   VARCHAR(200) NOT NULL,
    copies  SMALLINT UNSIGNED NOT NULL,
    PRIMARY KEY (isbn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Two foreign keys, a composite unique key, a generated column (left out of
-- the record) and a trigger that sets the day a book is due.
CREATE TABLE loans (
    id           INT UNSIGNED NOT NULL AUTO_INCREMENT,
    member_id    INT UNSIGNED NOT NULL,
    day          DATE NOT NULL,
    isbn         CHAR(13) NOT NULL,
    loaned_at    DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    due_on       DATE,
    returned_at  DATETIME,
    days_lent    INT AS (DATEDIFF(due_on, day)) VIRTUAL,
    PRIMARY KEY (id),
    UNIQUE KEY uq_loans_member_day (member_id, day),
    CONSTRAINT fk_loans_member FOREIGN KEY (member_id) REFERENCES members (id),
    CONSTRAINT fk_loans_book FOREIGN KEY (isbn) REFERENCES books (isbn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

DELIMITER ;;
CREATE TRIGGER loans_due BEFORE INSERT ON loans FOR EACH ROW
    SET NEW.due_on = COALESCE(NEW.due_on, NEW.day + INTERVAL 21 DAY);;
DELIMITER ;
