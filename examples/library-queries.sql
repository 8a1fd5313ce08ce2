-- The queries of the README's "Your own queries", on examples/library.sql:
--     corvenda-gen --extended examples/library.sql --queries examples/library-queries.sql -o out/

-- name: LoansOfMember :many
SELECT l.id, l.loaned_at, l.returned_at, b.title
FROM loans l JOIN books b ON b.id = l.book_id
WHERE l.member_id = ? AND l.loaned_at >= ?
ORDER BY l.loaned_at;

-- name: ReturnLoan :execrows
UPDATE loans SET returned_at = NOW() WHERE id = ?;

-- name: MembersIn :many
SELECT id, email FROM members WHERE id IN (/*slice*/?);

-- name: MembersByEmail :many
SELECT * FROM members WHERE email IN (/*slice*/?) ORDER BY id;
