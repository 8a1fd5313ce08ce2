#!/bin/sh
# Generates the preamble and record of a table of every type and compiles
# them as C99 with every warning an error, against the MariaDB client headers,
# with char unsigned as on ARM Linux; a small main checks the member sizes and
# that a signed TINYINT member holds a negative value.
#
#   compile-record.sh <emitter> <cc> <mariadb_config> <work dir> <language>
set -eu
emit=$1 cc=$2 mariadb_config=$3 dir=$4 language=$5

rm -rf "$dir"
mkdir -p "$dir"
"$emit" "$dir/" "$language"

cat > "$dir/main.c" <<'C'
#include "all_types.c"

int main(void)
{
    ST_AllTypes record;
    memset(&record, 0, sizeof record);
    record.Tiny = -128;
    record.UTiny = 255;
    record.UBig = 18446744073709551615ULL;
    strcpy(record.UserName, "abc");
    return sizeof record.Tiny == 1 && sizeof record.UserName == 33 && sizeof record.Code == 6 &&
           sizeof record.Mark == 2 && sizeof record.Birthday == 11 && sizeof record.AtTime == 11 &&
           sizeof record.Stamp == 20 && sizeof record.Label == 31 && sizeof record.Tag == 21 &&
           sizeof record.Note == 401 && sizeof record.Big == 8 && sizeof record.MadeIn == sizeof(short) &&
           record.Tiny == -128 && record.UTiny == 255 && record.UBig > 0 ? 0 : 1;
}
C

# shellcheck disable=SC2046 # the flags are meant to split
"$cc" -std=c99 -Wall -Wextra -Werror -funsigned-char $("$mariadb_config" --cflags) -o "$dir/record" "$dir/main.c"
"$dir/record"
