#!/usr/bin/env bash
# Compiles every golden C file with cc -std=c99 -Wall -Wextra -Werror against
# the MariaDB Connector/C headers.  Files that end inside a function (a table
# the generator gave up on) are named *.partial.c and are not compiled.
set -euo pipefail
expected=$1
out=$2
mkdir -p "$out"
cflags=$(mariadb_config --cflags)
status=0
count=0
for file in "$expected"/*.c; do
    case "$file" in *.partial.c) continue ;; esac
    count=$((count + 1))
    # shellcheck disable=SC2086
    if ! cc -std=c99 -Wall -Wextra -Werror $cflags -c "$file" -o "$out/$(basename "$file" .c).o"; then
        echo "FAILED to compile: $file"
        status=1
    fi
done
echo "compiled $count golden files"
exit $status
