#!/usr/bin/env bash
# Compiles the generated file of one table with warnings as errors against
# MariaDB Connector/C, then its test program (which includes the generated
# file), links both with Connector/C and runs the program on the server.
#
#   run-table.sh TABLE GENERATED_FILE TEST_SOURCE SOCKET WORK_DIR [CFLAG...]
#
# The extra CFLAGs (sanitizers, say) go to the test program only.
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: $0 TABLE GENERATED_FILE TEST_SOURCE SOCKET WORK_DIR [CFLAG...]" >&2; exit 2; }
table=$1 generated=$2 source=$3 socket=$4 work=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
cc=${CORVENDA_TEST_CC:-cc}
strict=(-std=c99 -Wall -Wextra -Werror)
read -r -a mysql_cflags <<<"$(mariadb_config --cflags)"
read -r -a mysql_libs <<<"$(mariadb_config --libs)"

[ -f "$generated" ] || { echo "table $table: no generated file $generated" >&2; exit 1; }
mkdir -p "$work"

# The generated file on its own, as a user compiles it.
if ! "$cc" "${strict[@]}" "${mysql_cflags[@]}" -c "$generated" -o "$work/generated.o"; then
    echo "table $table: the generated file $generated does not compile" >&2
    exit 1
fi

program=$work/test_program
if ! "$cc" "${strict[@]}" "${mysql_cflags[@]}" "$@" -I"$here" \
        "-DGENERATED_FILE=\"$generated\"" "$source" -o "$program" "${mysql_libs[@]}"; then
    echo "table $table: the test program $source does not compile with $generated" >&2
    exit 1
fi
exec "$program" "$socket"
