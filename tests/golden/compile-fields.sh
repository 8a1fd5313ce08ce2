#!/usr/bin/env bash
# update_<T>_Fields takes the columns of its own table only: a call with
# FIELDS_<T> of its table compiles with cc -std=c99 -Wall -Wextra -Werror,
# one with another table's FIELDS_<T> (or with the numbers of an array) is
# refused by the compiler as an incompatible pointer.
#
#   compile-fields.sh EXTENDED_GOLDEN_DIR WORK_DIR
set -euo pipefail
golden=$1
out=$2
mkdir -p "$out"
read -r -a cflags <<<"$(mariadb_config --cflags)"
strict=(cc -std=c99 -Wall -Wextra -Werror "${cflags[@]}" -I"$golden" -c -x c -)

# The call of a program, with the argument FIELDS given
program() {
    cat <<C
#include "loans.h"
#include "members.h"
int set_email(MYSQL *db, ST_Members *m, DbError *err)
{
    return update_Members_Fields(db, NULL, m, $1, err);
}
C
}

status=0
if ! program '&(FIELDS_Members){ .Email = 1 }' | "${strict[@]}" -o "$out/own.o"; then
    echo "FAILED: the table's own FIELDS_Members does not compile"
    status=1
fi
for fields in '&(FIELDS_Loans){ .MemberId = 1 }' '(const unsigned int[]){ 1 }'; do
    if program "$fields" | "${strict[@]}" -o "$out/other.o" 2>"$out/other.txt"; then
        echo "FAILED: update_Members_Fields took $fields"
        status=1
    elif ! grep -q 'incompatible pointer type' "$out/other.txt"; then
        echo "FAILED: $fields was refused, but not as an incompatible pointer:"
        cat "$out/other.txt"
        status=1
    else
        echo "refused, as it should be: $fields"
    fi
done
exit $status
