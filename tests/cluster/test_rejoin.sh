#!/usr/bin/env bash
# A node of the cluster in DIR killed (galera.sh kill) and started again
# (galera.sh join): rows written on node 1 while it was down are on it once
# it is synced, and every node counts the whole cluster again.
#
#   test_rejoin.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$(cd "$1" && pwd)
galera=$(cd "$(dirname "$0")" && pwd)/galera.sh
nodes=$(wc -l <"$dir/ports")
last=$nodes
socket() { awk -v k="$1" '$1 == k { print $3 }' "$dir/ports"; }
sql() {
    local k=$1
    shift
    mariadb --no-defaults --socket="$(socket "$k")" --user=corvenda --password=corvenda-test \
        --batch --skip-column-names corvenda_cluster "$@"
}
fail() { echo "FAIL [rejoin] $*" >&2; exit 1; }

sql 1 -e "DROP TABLE IF EXISTS rejoin_mark; CREATE TABLE rejoin_mark (id INT PRIMARY KEY, note VARCHAR(20)) ENGINE=InnoDB"
"$galera" kill "$dir" "$last"
rows=""
for i in $(seq 1 100); do rows+="${rows:+,}($i,'while down')"; done
sql 1 -e "INSERT INTO rejoin_mark VALUES $rows"
"$galera" join "$dir" "$last"

for ((k = 1; k <= nodes; k++)); do
    size=$(sql "$k" -e "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" | awk '{ print $2 }')
    [ "$size" = "$nodes" ] || fail "node $k counts $size nodes, want $nodes"
done
count=$(sql "$last" -e "SET SESSION wsrep_sync_wait = 1; SELECT COUNT(*) FROM rejoin_mark WHERE note = 'while down'")
[ "$count" = 100 ] || fail "node $last has $count of the 100 rows written while it was down"
sql 1 -e "DROP TABLE rejoin_mark"
echo "[rejoin] node $last killed and joined again: 100 of 100 rows written while it was down, cluster of $nodes"
