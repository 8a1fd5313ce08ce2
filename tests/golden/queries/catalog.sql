-- The query file of the golden files extended/catalog.h and catalog.c, on
-- examples/library.sql: every kind, an inner and an outer join, aliases, a
-- self-join, an aggregate with GROUP BY, a slice of numbers and one of
-- texts, named parameters, a query without parameters, values held whole,
-- * and t.* (sent as the columns they stand for).

-- name: GetMember :one
-- One member by key.
SELECT id, email, name, joined FROM members WHERE id = ?;

-- name: LoansOfMember :many
-- The loans of a member since a day, oldest first, with the book's title.
SELECT l.id, l.loaned_at, l.returned_at, b.title
FROM loans l JOIN books b ON b.id = l.book_id
WHERE l.member_id = ? AND l.loaned_at >= ? /*:since*/
ORDER BY l.loaned_at;

-- name: LastLoans :many
-- Every member with the day of their last loan: none for a member who never
-- borrowed (an outer join).
SELECT m.email, MAX(l.loaned_at) AS last_loan
FROM members m LEFT JOIN loans l ON l.member_id = m.id
GROUP BY m.id, m.email;

-- name: SameAuthor :many
-- The other books of a book's author (a self-join).
SELECT other.id, other.title
FROM books b JOIN books other ON other.author = b.author AND other.id <> b.id
WHERE b.id = ?;

-- name: BusyMembers :many
-- Members with at least so many loans (an aggregate with GROUP BY).
SELECT member_id, COUNT(*) AS loans, MAX(loaned_at) AS last_loan
FROM loans
GROUP BY member_id
HAVING COUNT(*) >= ? /*:at_least*/
ORDER BY loans DESC;

-- name: MembersIn :many
-- The members of a list of keys (a slice).
SELECT id, email FROM members WHERE id IN (/*slice*/?);

-- name: MembersByEmail :many
-- The members of a list of e-mail addresses (a slice of texts), every column.
SELECT * FROM members WHERE email IN (/*slice*/?) ORDER BY id;

-- name: LoanAndBook :one
-- A loan with every column of its book.
SELECT l.loaned_at, b.* FROM loans l JOIN books b ON b.id = l.book_id WHERE l.id = ?;

-- name: OpenLoans :many
-- The loans not returned, of one member or, when member is NULL, of all.
SELECT id, member_id, book_id FROM loans
WHERE returned_at IS NULL AND (? /*:member*/ IS NULL OR member_id = ? /*:member*/);

-- name: CountMembers :one
SELECT COUNT(*) AS members FROM members;

-- name: AddLoan :execlastid
INSERT INTO loans (member_id, book_id, loaned_at) VALUES (?, ?, NOW());

-- name: ReturnLoan :execrows
UPDATE loans SET returned_at = ? WHERE id = ?;

-- name: ForgetMember :exec
DELETE FROM members WHERE id = ?;

-- name: GetBlurb :one
-- A book's blurb, a TEXT held whole by the row.
SELECT title, blurb FROM books WHERE id = ?;

-- name: SetBlurb :execrows
UPDATE books SET blurb = ? WHERE id = ?;
