#!/usr/bin/env bash
# Compiles every golden C file with cc -std=c99 -Wall -Wextra -Werror against
# the headers of a client library, and every golden header (the extended
# form's) also as C++ with c++ -Wall -Wextra -Werror.  Files that end inside a
# function (a table the generator gave up on) are named *.partial.c and are
# not compiled.
#
#   compile-golden.sh EXPECTED_DIR WORK_DIR                 MariaDB Connector/C (mariadb_config)
#   compile-golden.sh EXPECTED_DIR WORK_DIR --mysql8 [DIR]  the MySQL 8.0 client headers in DIR
#
# Without DIR the MySQL 8 headers are taken from $CORVENDA_MYSQL8_INCLUDE;
# when there are none the run is skipped (exit 77) with one line saying so.
set -euo pipefail
expected=$1
out=$2
if [ "${3:-}" = --mysql8 ]; then
    headers=${CORVENDA_MYSQL8_INCLUDE:-${4:-}}
    if [ -z "$headers" ] || [ ! -f "$headers/mysql.h" ]; then
        echo "skipped: no MySQL 8 client headers (mysql.h) in '${headers}'; set CORVENDA_MYSQL8_INCLUDE"
        exit 77
    fi
    cflags="-I$headers"
    client="the MySQL 8 client headers in $headers"
else
    cflags=$(mariadb_config --cflags)
    client="MariaDB Connector/C"
fi
mkdir -p "$out"
status=0
count=0
for file in "$expected"/*.c; do
    case "$file" in *.partial.c) continue ;; esac
    count=$((count + 1))
    # shellcheck disable=SC2086
    if ! cc -std=c99 -Wall -Wextra -Werror $cflags -c "$file" -o "$out/$(basename "$file" .c).o"; then
        echo "FAILED to compile against $client: $file"
        status=1
    fi
done
for file in "$expected"/*.h; do
    [ -e "$file" ] || continue
    count=$((count + 1))
    # shellcheck disable=SC2086
    if ! printf '#include "%s"\n' "$file" |
            c++ -x c++ -Wall -Wextra -Werror $cflags -c - -o "$out/$(basename "$file" .h).hpp.o"; then
        echo "FAILED to compile as C++ against $client: $file"
        status=1
    fi
done
# A header with a runtime of another version stops the compile with a
# message that says so.
if [ -f "$expected/corvenda_runtime.h" ]; then
    other=$out/other-runtime
    mkdir -p "$other"
    sed 's/^#define CORVENDA_RUNTIME_VERSION .*/#define CORVENDA_RUNTIME_VERSION 999/' \
        "$expected/corvenda_runtime.h" >"$other/corvenda_runtime.h"
    for file in "$expected"/*.h; do
        case "$file" in */corvenda_runtime.h) continue ;; esac
        cp "$file" "$other/"
        # shellcheck disable=SC2086
        if printf '#include "%s"\n' "$other/$(basename "$file")" |
                cc -x c -std=c99 $cflags -fsyntax-only - 2>"$other/err.txt"; then
            echo "COMPILED with a runtime of another version: $file"
            status=1
        elif ! grep -q 'corvenda_runtime.h is not of version 1' "$other/err.txt"; then
            echo "no message of the runtime's version for $file:"
            cat "$other/err.txt"
            status=1
        fi
        break
    done
fi
echo "compiled $count golden files against $client"
exit $status
