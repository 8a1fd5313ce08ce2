-- The tables of the README's "Your own queries": members borrow books.
CREATE TABLE members (
    id      INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    email   VARCHAR(64) NOT NULL UNIQUE,
    name    VARCHAR(80),
    joined  DATE NOT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE books (
    id      INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    title   VARCHAR(200) NOT NULL,
    author  VARCHAR(80),
    blurb   TEXT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE loans (
    id           BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    member_id    INT UNSIGNED NOT NULL,
    book_id      INT UNSIGNED NOT NULL,
    loaned_at    DATETIME NOT NULL,
    returned_at  DATETIME NULL,
    KEY loans_member (member_id, loaned_at),
    CONSTRAINT loans_of_member FOREIGN KEY (member_id) REFERENCES members (id),
    CONSTRAINT loans_of_book FOREIGN KEY (book_id) REFERENCES books (id)
) DEFAULT CHARSET=utf8mb4;
