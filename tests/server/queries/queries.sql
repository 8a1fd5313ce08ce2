-- The queries of the server test of query files, on schema.sql: every
-- kind, every type in both directions, NULLs from outer joins, a slice,
-- values held whole, bytes and bits.

-- name: AddTypes :execlastid
INSERT INTO q_types (tiny_s, tiny_u, small_s, small_u, medium_s, medium_u, int_s, int_u, big_s, big_u,
                     float_v, double_v, price, wide, code, label, size, day, clock, moment, fine, vintage)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);

-- name: GetTypes :one
SELECT * FROM q_types WHERE id = ?;

-- name: FindTypes :many
-- Every value compared with a parameter of its column's type.
SELECT id FROM q_types
WHERE tiny_s = ? AND tiny_u = ? AND small_s = ? AND small_u = ? AND medium_s = ? AND medium_u = ?
  AND int_s = ? AND int_u = ? AND big_s = ? AND big_u = ? AND double_v = ? AND price = ? AND wide = ?
  AND code = ? AND label = ? AND size = ? AND day = ? AND clock = ? AND moment = ? AND fine = ? AND vintage = ?
ORDER BY id;

-- name: AddOwner :execlastid
INSERT INTO q_owner (name, boss) VALUES (?, ?);

-- name: AddItem :execlastid
INSERT INTO q_item SET owner_id = ?, label = ?;

-- name: OwnersAndItems :many
-- Every owner with its items, an owner without items once with NULLs.
SELECT o.name, i.id AS item_id, i.label AS item, i.weight
FROM q_owner o LEFT JOIN q_item i ON i.owner_id = o.id
WHERE o.name LIKE ?
ORDER BY o.id, i.id;

-- name: ItemsAndOwners :many
-- Every item with its owner and the owner's boss (a self-join), NULLs
-- where there is none (a RIGHT JOIN and a LEFT JOIN).
SELECT o.name AS owner, b.name AS boss, i.label
FROM q_owner o LEFT JOIN q_owner b ON b.id = o.boss RIGHT JOIN q_item i ON i.owner_id = o.id
ORDER BY i.id;

-- name: ItemsIn :many
SELECT id, label FROM q_item WHERE id IN (/*slice*/? /*:ids*/) ORDER BY id;

-- name: ItemsNotIn :one
SELECT COUNT(*) AS items FROM q_item WHERE id NOT IN (/*slice*/? /*:ids*/);

-- name: WeightOf :one
-- Named parameters and an optional filter: every owner when owner is NULL.
SELECT COUNT(*) AS items, SUM(weight) AS total /*:double*/ FROM q_item
WHERE (? /*:owner*/ IS NULL OR owner_id = ? /*:owner*/) AND label LIKE ? /*:pattern*/;

-- name: Heavier :execrows
UPDATE q_item SET weight = weight + ? WHERE owner_id = ? AND label <> ?;

-- name: DropItems :execrows
DELETE FROM q_item WHERE owner_id IS NULL OR owner_id = ?;

-- name: Truncate :exec
DELETE FROM q_item;

-- name: AddDoc :execlastid
INSERT INTO q_doc (body, data, tag, flags) VALUES (?, ?, ?, ?);

-- name: GetDoc :one
SELECT body, data, tag, flags FROM q_doc WHERE id = ?;

-- name: NextDocs :many
-- Each document with the values of the next one, NULL after the last.
SELECT d.id, e.body, e.data, e.tag, e.flags
FROM q_doc d LEFT JOIN q_doc e ON e.id = d.id + 1
ORDER BY d.id;

-- name: ItemsLabelled :many
-- A list of texts, with their lengths or ended by a 0 byte.
SELECT id, label FROM q_item WHERE label IN (/*slice*/? /*:labels*/) ORDER BY id;

-- name: OneStar :one
-- Every column of a table the test alters after generation.
SELECT * FROM q_starry WHERE id = ?;

-- name: AllStar :many
SELECT s.* FROM q_starry s ORDER BY s.id;
