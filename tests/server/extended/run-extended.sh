#!/usr/bin/env bash
# A server test of the extended form: generates the files of every table of
# SCHEMA with corvenda-gen --extended, loads SCHEMA into the database
# corvenda_<name> of the test server (test_<name>.c is TEST_SOURCE),
# compiles each generated source on its own (C99, warnings as errors, against
# Connector/C), the runtime corvenda_runtime.c once, links them all with the
# test program and runs it.
#
#   run-extended.sh CORVENDA_GEN SCHEMA TEST_SOURCE SOCKET WORK_DIR [CFLAG...]
#
# The extra CFLAGs (sanitizers, say) go to every compile and to the link.
# CORVENDA_TEST_QUERIES names a query file generated beside the tables
# (--queries), its source compiled and linked with theirs.
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: $0 CORVENDA_GEN SCHEMA TEST_SOURCE SOCKET WORK_DIR [CFLAG...]" >&2; exit 2; }
gen=$1 schema=$2 source=$3 socket=$4 work=$5
shift 5
here=$(cd "$(dirname "$0")/.." && pwd)
cc=${CORVENDA_TEST_CC:-cc}
strict=(-std=c99 -Wall -Wextra -Werror)
read -r -a mysql_cflags <<<"$(mariadb_config --cflags)"
read -r -a mysql_libs <<<"$(mariadb_config --libs)"

rm -rf "$work"
mkdir -p "$work/generated"
queries=()
[ -z "${CORVENDA_TEST_QUERIES:-}" ] || queries=(--queries "$CORVENDA_TEST_QUERIES")
SOURCE_DATE_EPOCH=1798761600 "$gen" --extended "$schema" "${queries[@]}" -o "$work/generated/" >"$work/gen.txt" 2>&1 ||
    { cat "$work/gen.txt" >&2; echo "corvenda-gen --extended $schema failed" >&2; exit 1; }
# A database of its own: the other server tests compare corvenda_test with
# their schema.
database=corvenda_$(basename "$source" .c)
database=corvenda_${database#corvenda_test_}
client=(mariadb --no-defaults --socket="$socket" --user=corvenda --password=corvenda-test)
"${client[@]}" -e "CREATE DATABASE IF NOT EXISTS $database"
"${client[@]}" "$database" <"$schema"

# Each source compiled on its own, four at a time.
compile() {
    "$cc" "${strict[@]}" "${mysql_cflags[@]}" "$@" -c "$file" -o "$work/$(basename "$file" .c).o" ||
        { echo "the generated file $file does not compile" >&2; return 1; }
}
sources=("$work"/generated/*.c)
running=()
status=0
for file in "${sources[@]}"; do
    compile "$@" &
    running+=($!)
    if [ "${#running[@]}" -ge 4 ]; then
        wait "${running[0]}" || status=1
        running=("${running[@]:1}")
    fi
done
for pid in "${running[@]}"; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || exit 1
objects=("$work"/*.o)
# Every table's source, the query file's and the runtime's, once.
tables=$(($(grep -ci '^CREATE TABLE' "$schema") + ${#queries[@]} / 2 + 1))
[ "${#objects[@]}" -eq "$tables" ] || { echo "${#objects[@]} generated sources, expected $tables" >&2; exit 1; }
[ -f "$work/corvenda_runtime.o" ] || { echo "no corvenda_runtime.c generated" >&2; exit 1; }

program=$work/test_program
if ! "$cc" "${strict[@]}" "${mysql_cflags[@]}" "$@" -pthread -I"$here" -I"$work/generated" "$source" "${objects[@]}" \
        -o "$program" "${mysql_libs[@]}"; then
    echo "the test program $source does not compile or link with the generated files" >&2
    exit 1
fi
exec "$program" "$socket"
