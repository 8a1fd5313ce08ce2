#!/usr/bin/env bash
# corvenda-gen run as users run it, one case per call:
#
#   cli.sh CORVENDA_GEN SOURCE_DIR WORK_DIR CASE
#
# Every generated file is compiled as C99 with warnings as errors against
# Connector/C.  The server-* cases need the test server: its socket in
# CORVENDA_SERVER_SOCKET and the mariadb client in CORVENDA_MYSQL_CLIENT.
set -euo pipefail

gen=$1
src=$2
work=$3/$4
case=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export SOURCE_DATE_EPOCH=1798761600
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"

# run EXPECTED_STATUS ARGS...: runs corvenda-gen, output in out.txt / err.txt.
run() {
    local want=$1 got=0
    shift
    "$gen" "$@" >out.txt 2>err.txt || got=$?
    if [ "$got" -ne "$want" ]; then
        echo "---- corvenda-gen $*" >&2
        cat out.txt err.txt >&2
        fail "exit status $got, expected $want"
    fi
}

# readme_block START LANGUAGE: the first ```LANGUAGE block of README.md
# after the line that begins with START.
readme_block() {
    awk -v start="$1" -v fence='```'"$2" 'index($0, start) == 1 {q=1} q && $0 == fence {b=1; next} b && /^```$/ {exit} b' \
        "$src/README.md"
}

# example_checkout DATABASE SCHEMA: the database made anew from SCHEMA on
# the test server, home/.my.cnf connecting to it as corvenda, and this
# directory laid out like the root of a checkout (examples/, build/corvenda-gen)
example_checkout() {
    local client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -pcorvenda-test)
    "${client[@]}" -e "DROP DATABASE IF EXISTS $1; CREATE DATABASE $1"
    "${client[@]}" "$1" <"$2"
    mkdir -p home build
    printf '[client]\nuser=corvenda\npassword=corvenda-test\nsocket=%s\n' "$CORVENDA_SERVER_SOCKET" >home/.my.cnf
    ln -s "$src/examples" examples
    ln -s "$gen" build/corvenda-gen
}

shop_tables="audit_log customers order_items orders products"
expect_shop_files() {
    local dir=$1 t
    for t in $shop_tables; do [ -f "$dir/$t.c" ] || fail "no $dir/$t.c"; done
    compile_all "$dir" 5
}

# many_tables N: N copies of the example schema (tables m0_* to m<N-1>_*),
# with a table that fails (two members of one name) and one with a column
# of no C form in every seventh.
many_tables() {
    local i
    for i in $(seq 0 $(($1 - 1))); do
        sed -e "s/CREATE TABLE /CREATE TABLE m${i}_/" -e "s/REFERENCES /REFERENCES m${i}_/" "$src/examples/shop.sql"
        if [ $((i % 7)) -eq 3 ]; then
            echo "CREATE TABLE m${i}_blob (id INT PRIMARY KEY, p BLOB, n VARCHAR(3));"
            echo "CREATE TABLE m${i}_dup (id INT PRIMARY KEY, a_b INT, a__b INT);"
        fi
    done
}

# Comment texts that leave their comment and make code of what follows, by
# each way C's first translation phases give: a backslash before a line end
# joins the lines ("*\" + LF + "/" ends the comment), also with CR LF or a
# lone CR as the line end, with spaces, tabs, form feeds or vertical tabs
# between (GCC and clang take them), or with the trigraph ??/ for the
# backslash.  Each declares corvenda_leak_@ (@ names the text and where it
# stands); after the fix no such code reaches the compiler.
leak_texts=(
    $'x *\\\n/\nint corvenda_leak_@; void system_call_@(void) { }\n/\\\n* y'
    $'*\\ \t\n/ int corvenda_leak_@; /\\\t \n*'
    $'*??/\n/ int corvenda_leak_@; /??/\n*'
    $'*\\\r\n/ int corvenda_leak_@; /\\\r\n*'
    $'*\\\r/ int corvenda_leak_@; /\\\r*'
    $'*\\\f\n/ int corvenda_leak_@; /\\\v\n*'
)
# A text as a quoted SQL string and as a JSON string.
sql_text() {
    local s=${1//\\/\\\\}
    s=${s//$'\n'/\\n} s=${s//$'\r'/\\r} s=${s//$'\t'/\\t} s=${s//\'/\\\'}
    printf "'%s'" "$s"
}
json_text() {
    local s=${1//\\/\\\\}
    s=${s//\"/\\\"} s=${s//$'\n'/\\n} s=${s//$'\r'/\\r} s=${s//$'\t'/\\t} s=${s//$'\f'/\\f} s=${s//$'\v'/\\u000b}
    printf '"%s"' "$s"
}
# hostile_schema: a table t<N> for each text above, as its comment and as
# the comment of its key column, and a table e whose ENUM values hold comment
# marks and a backslash before a line end.
hostile_schema() {
    local i text
    for i in "${!leak_texts[@]}"; do
        text=${leak_texts[$i]}
        printf 'CREATE TABLE t%d (id INT PRIMARY KEY COMMENT %s, n INT) COMMENT %s;\n' "$i" \
            "$(sql_text "${text//@/${i}_column}")" "$(sql_text "${text//@/${i}_table}")"
    done
    printf "CREATE TABLE e (id INT PRIMARY KEY, v ENUM('*/ int corvenda_leak_enum; /*', %s));\n" \
        "$(sql_text $'*\\\n/ int corvenda_leak_enum_line; /\\\n*')"
}
# comments_hold DIR: every comment of the files below DIR holds under the
# preprocessors (tests/support/comments-hold), and no code of the texts
# above reaches gcc or clang.
comments_hold() {
    local dir=$1 f cc
    find "$dir" -name '*.[ch]' -print0 | xargs -0 -r "$src/tests/support/comments-hold" >&2 ||
        fail "a comment of a file below $dir does not hold"
    for f in $(find "$dir" -name '*.c' | sort); do
        for cc in gcc clang; do
            command -v $cc >/dev/null || continue
            # shellcheck disable=SC2046
            if $cc -std=c99 -E -P $(mariadb_config --cflags) "$f" 2>/dev/null | grep -q corvenda_leak; then
                fail "$f: code from a comment reaches $cc: $($cc -std=c99 -E -P $(mariadb_config --cflags) "$f" 2>/dev/null |
                    grep -m 1 corvenda_leak)"
            fi
        done
    done
}

case $case in
main-job)
    CORVENDA_BUILD_DIR=${CORVENDA_BUILD_DIR:?} "$src/scripts/generate-example" "$work/generated" >out.txt 2>err.txt ||
        { cat out.txt err.txt >&2; fail "scripts/generate-example failed"; }
    has out.txt "5 files written to $work/generated/, 0 unchanged, 0 tables failed"
    expect_shop_files generated
    ;;
ddl | json)
    input=$src/examples/shop.sql
    [ "$case" = json ] && input=$src/examples/shop.json
    run 0 "$input" -o out
    has out.txt "5 files written to out/, 0 unchanged, 0 tables failed"
    [ ! -s err.txt ] || { cat err.txt >&2; fail "messages on standard error"; }
    expect_shop_files out
    # Both forms of the example describe the same tables: the same files.
    other=$src/examples/shop.json
    [ "$case" = json ] && other=$src/examples/shop.sql
    run 0 "$other" -o other
    diff -r -x .corvenda.files out other >&2 || fail "$input and $other give different files"
    ;;
extended)
    # The extended form: a header and a source per table, every source
    # compiled on its own; no header without the option.
    run 0 --extended "$src/examples/shop.sql" -o ext
    has out.txt "12 files written to ext/, 0 unchanged, 0 tables failed"
    [ ! -s err.txt ] || { cat err.txt >&2; fail "messages on standard error"; }
    for t in $shop_tables; do [ -f "ext/$t.h" ] || fail "no ext/$t.h"; done
    compile_all ext 6
    # The README's example program builds against them and the runtime.
    cc -std=c99 -Wall -Wextra -Werror -Iext $(mariadb_config --cflags) "$src/examples/extended.c" ext/customers.c \
        ext/corvenda_runtime.c \
        $(mariadb_config --libs) -o extended || fail "examples/extended.c does not build"
    # Tables of two output roots link into one program with one runtime: the
    # runtimes of one corvenda-gen are alike but for their banner.
    run 0 --extended "$src/examples/loans.sql" -o ext2
    cmp <(sed '1,/^\*\{68\}\/$/d' ext/corvenda_runtime.c) <(sed '1,/^\*\{68\}\/$/d' ext2/corvenda_runtime.c) ||
        fail "the runtimes of two output roots differ"
    printf '#include "customers.h"\n#include "members.h"\nint main(void) { DbSession s; db_session_init(&s, 0); db_session_free(&s); return (void (*)(void))count_Customers == (void (*)(void))count_Members; }\n' >two.c
    # shellcheck disable=SC2046
    cc -std=c99 -Wall -Wextra -Werror -Iext -Iext2 $(mariadb_config --cflags) two.c ext/*.c \
        $(ls ext2/*.c | grep -v corvenda_runtime) $(mariadb_config --libs) -o two ||
        fail "the tables of two output roots do not link with one runtime"
    # Their banner: the generator and its version, not to be edited, the
    # input and the options the code depends on; nothing of the plug-in's.
    version=$("$gen" --version | sed 's/^corvenda-gen //')
    for f in ext/customers.h ext/customers.c; do
        diff - <(sed -n '2,7p' "$f") <<EOF >&2 || fail "$f: not the banner"
 * Generated by corvenda-gen $version.  Do not edit this file by hand:
 * corvenda-gen writes it again, and what is changed here is lost.
 * Creation Date:2027-01-01 00:00:00
 * Input: shop.sql
 * Options: --extended --charset utf8mb4
 * Table: customers - People who buy.
EOF
        lacks "$f" Quarnix
        lacks "$f" "Clip the following code"
    done
    # input | options | the banner's input and options lines
    while IFS='|' read -r input options lines; do
        # shellcheck disable=SC2086
        run 0 --extended "$input" $options customers -o banner
        [ "$(sed -n '5,6p' banner/customers.h | tr '\n' '|')" = "$lines" ] ||
            { head -8 banner/customers.h >&2; fail "$input $options: not the banner's lines $lines"; }
    done <<EOF
$src/examples/shop.sql|--charset latin1 --skip-unsupported| * Input: shop.sql| * Options: --extended --charset latin1 --skip-unsupported|
$src/examples/shop.json|| * Input: shop.json| * Options: --extended|
EOF
    run 0 "$src/examples/shop.sql" -o plain
    [ "$(find plain -name '*.h' | wc -l)" -eq 0 ] || fail "headers written without --extended"
    run 2 --extended --plugin libcorvenda.so "$src/examples/shop.sql" -o none
    has err.txt "error: --plugin excludes --extended"
    # Both files of a table are staged and compared: a header changed by
    # hand is found and put back, its source left alone.
    echo '/* edited */' >>ext/orders.h
    run 1 --extended "$src/examples/shop.sql" -o ext --check
    has out.txt "ext/orders.h would change"
    lacks out.txt "ext/orders.c would"
    has out.txt "1 file would be written to ext/, 11 unchanged, 0 tables would fail"
    run 0 --extended "$src/examples/shop.sql" -o ext -j 3
    has out.txt "1 file written to ext/, 11 unchanged, 0 tables failed"
    lacks ext/orders.h "/* edited */"
    # The runtime as well: checked, put back, created where it is missing.
    echo '/* edited */' >>ext/corvenda_runtime.c
    rm ext/corvenda_runtime.h
    run 1 --extended "$src/examples/shop.sql" -o ext --check
    has out.txt "ext/corvenda_runtime.c would change"
    has out.txt "ext/corvenda_runtime.h would be created"
    run 0 --extended "$src/examples/shop.sql" -o ext
    has out.txt "2 files written to ext/, 10 unchanged, 0 tables failed"
    lacks ext/corvenda_runtime.c "/* edited */"
    grep -qx $'shop.sql\tcorvenda_runtime.h' ext/.corvenda.files || fail "the runtime is not in the record"
    # A table cannot take the runtime's files.
    printf 'CREATE TABLE corvenda_runtime (id INT PRIMARY KEY);\n' >clash.sql
    printf 'CREATE TABLE Corvenda_Runtime (id INT PRIMARY KEY);\nCREATE TABLE t (id INT PRIMARY KEY);\n' >>clash.sql
    run 1 --extended clash.sql -o clash
    has err.txt "error: corvenda_runtime: the table name cannot be used with --extended: the runtime of the extended form is corvenda_runtime.h and corvenda_runtime.c"
    has err.txt "error: Corvenda_Runtime: the table name cannot be used with --extended"
    [ ! -e clash/corvenda_runtime.c.partial ] && [ -f clash/t.h ] && [ -f clash/corvenda_runtime.h ] ||
        fail "a table named as the runtime took its files, or the other tables failed"
    lacks clash/corvenda_runtime.h "ST_Corvenda_Runtime"
    # A table whose only column is a generated key has no insert item and no
    # update: no helper of theirs is left unused (found by fuzz_plugin).
    printf 'CREATE TABLE g (id INT AS (1) STORED PRIMARY KEY);\n' >generated.sql
    run 0 --extended generated.sql -o generated
    compile_all generated 2
    # A generated column outside the key is a member of the extended form,
    # read and never written; the plug-in's file, whose update would set it,
    # leaves it out with a warning.
    printf 'CREATE TABLE h (id INT PRIMARY KEY, a INT, twice INT AS (a * 2) VIRTUAL);\n' >outside.sql
    run 0 --extended outside.sql -o outside
    [ ! -s err.txt ] || { cat err.txt >&2; fail "messages on standard error"; }
    has outside/h.h "int Twice;"
    lacks outside/h.c '"twice = ?"'
    compile_all outside 2
    run 0 outside.sql -o outside-plain
    has err.txt "warning: h: column twice is a generated column outside the primary key; left out"
    lacks outside-plain/h.c "Twice"
    # The extended form holds the types that the plug-in has no form for,
    # keys among them: none needs --skip-unsupported but a spatial type.
    printf 'CREATE TABLE cat_link (f INT, t VARBINARY(8), p BLOB NOT NULL, b BIT(3), u UUID, PRIMARY KEY (f, t));\nCREATE TABLE place (id INT PRIMARY KEY, at POINT);\n' >beyond.sql
    run 1 --extended beyond.sql -o beyond
    has err.txt "error: place: column at has the type point (code 0), which has no C form; --skip-unsupported leaves such columns out"
    [ -f beyond/cat_link.h ] && [ ! -e beyond/place.h ] || fail "wrong files for the types beyond the plug-in's"
    compile_all beyond 2
    run 0 --extended beyond.sql --skip-unsupported -o beyond
    has err.txt "warning: place: column at has the type point (code 0), which has no C form; left out"
    lacks err.txt "cat_link"
    compile_all beyond 3
    ;;
filter)
    run 0 "$src/examples/shop.sql" orders order_items --folder shop -o out
    has out.txt "2 files written to out/, 0 unchanged, 0 tables failed"
    [ "$(find out -name '*.c' | wc -l)" -eq 2 ] || fail "not exactly two files"
    [ -f out/shop/orders.c ] && [ -f out/shop/order_items.c ] || fail "files not in the folder"
    run 2 "$src/examples/shop.sql" orders no_such_table -o none
    has err.txt "error: $src/examples/shop.sql: no table named no_such_table"
    [ ! -e none ] || fail "files written for a bad table name"
    # Patterns choose tables in the input's order, each once; --exclude
    # (repeatable, patterns too) takes tables out again.
    # arguments | the files written, in out/
    while IFS='|' read -r args files; do
        rm -rf out
        # shellcheck disable=SC2086
        run 0 "$src/examples/shop.sql" $args -o out
        [ "$(cd out && find . -name '*.c' | sed 's|^\./||' | sort | tr '\n' ' ')" = "$files" ] ||
            { ls -R out >&2; fail "$args: not the files $files"; }
        [ ! -s err.txt ] || { cat err.txt >&2; fail "$args: messages on standard error"; }
    done <<'EOF'
order*|order_items.c orders.c 
order* orders *s|customers.c order_items.c orders.c products.c 
--exclude order*|audit_log.c customers.c products.c 
--exclude orders --exclude *_log|customers.c order_items.c products.c 
*_* --exclude audit?log|order_items.c 
c?stomers products --exclude products|customers.c 
EOF
    rm -rf out
    run 0 "$src/examples/shop.sql" --exclude nothing_like_it -o out
    has err.txt "warning: $src/examples/shop.sql: --exclude nothing_like_it matches no table"
    has out.txt "5 files written to out/, 0 unchanged, 0 tables failed"
    run 2 "$src/examples/shop.sql" --exclude '*' -o none
    has err.txt "error: $src/examples/shop.sql: no tables left after --exclude"
    run 2 "$src/examples/shop.sql" 'zz*' -o none
    has err.txt "error: $src/examples/shop.sql: no table matches zz*"
    [ ! -e none ] || fail "files written when no table is left"
    # The default output directory is generated/.
    run 0 "$src/examples/shop.json" customers
    [ -f generated/customers.c ] || fail "no generated/customers.c"
    ;;
bad-input)
    printf '{"tables": [{"name": "t", "columns": [{"name": "a", "type": 11}' >truncated.json
    printf '{"tables": [{"name": "t", "columns": [{"name": "a", "type": 99}]}, {"name": "u", "columns": [{"name": "b", "type": 11}]}]}' >badcode.json
    printf 'CREATE TABLE t (\n  a INT,\n  b FROB\n);\n' >unknown-type.sql
    printf 'CREATE TABLE t (a INT,, b INT);\n' >syntax.sql
    printf 'CREATE TABLE t (a INT PRIMARY KEY, p BLOB, n VARCHAR(3));\nCREATE TABLE u (b INT);\n' >blob.sql
    printf 'CREATE TABLE cat_link (f INT, t VARBINARY(8), n INT, PRIMARY KEY (f, t));\n' >binary-key.sql
    printf 'CREATE TABLE t (a INT);\n' >model.txt
    printf -- '-- nothing but comments\n' >empty.sql
    printf '/*!40101 CREATE TABLE t (a INT);\n' >conditional.sql
    printf '{"tables": [{"name": "t", "columns": [{"name": "a", "type": 11}]}]}\0garbage' >zero.json
    echo 'int corvenda_nothing(void) { return 0; }' >nothing.c
    cc -shared -fPIC -o nothing.so nothing.c
    # status | arguments | message on standard error
    while IFS='|' read -r want args message; do
        rm -rf out
        # shellcheck disable=SC2086
        run "$want" $args -o out
        has err.txt "$message"
        if [ "$want" -eq 2 ]; then
            [ ! -e out ] || fail "$args: files written"
        fi
    done <<EOF
2|truncated.json|error: truncated.json:1:64: syntax error while parsing array - unexpected end of input; expected ']'
2|unknown-type.sql|error: unknown-type.sql:3:5: unknown column type FROB
2|syntax.sql|error: syntax.sql:1:23: expected a column name, found ','
2|no-such-file.sql|error: no-such-file.sql: cannot be read: No such file or directory
2|model.txt|error: model.txt: INPUT must be a JSON model (*.json) or a DDL file (*.sql)
2|empty.sql|error: empty.sql: no tables
2|conditional.sql|error: conditional.sql:1:1: unterminated comment
2|zero.json|error: zero.json:1:68: a zero byte, which is no JSON
2||error: no INPUT given
2|--frobnicate shop.sql|error: The following argument was not expected: --frobnicate
2|blob.sql --outptu x|--outptu: did you mean --output?
2|blob.sql tt|error: blob.sql: no table named tt; did you mean t?
2|blob.sql --exlcude=t --hsot h|--exlcude=t: did you mean --exclude?
2|blob.sql --exlcude=t --hsot h|--hsot: did you mean --host?
2|blob.sql --skip-unsuported|--skip-unsuported: did you mean --skip-unsupported?
2|blob.sql --language French|error: --language: French not in {English,Chinese}
2|blob.sql -u root|error: --user needs --server
2|--server --defaults-file missing.cnf|error: --defaults-file missing.cnf: cannot be read: No such file or directory
2|blob.sql --plugin /nonexistent/libcorvenda.so|error: cannot load the plug-in /nonexistent/libcorvenda.so:
2|blob.sql --plugin nothing.so|error: the plug-in nothing.so has no function registGenerate
2|blob.sql --charset ucs2|error: --charset: ucs2 is no character set of a connection; one of armscii8, ascii,
2|blob.sql --charset klingon|error: --charset: klingon is no character set of a connection
1|badcode.json|error: t: column a has the type of code 99, which has no C form; --skip-unsupported leaves such columns out
1|blob.sql|error: t: column p has the type blob (code 0), which has no C form in the plug-in's form (--extended has one); --skip-unsupported leaves such columns out
1|binary-key.sql|error: cat_link: column t of the primary key has the type varbinary(8) (code 0), which has no C form in the plug-in's form (--extended has one); a key column cannot be left out
1|binary-key.sql --skip-unsupported|error: cat_link: column t of the primary key has the type varbinary(8) (code 0), which has no C form in the plug-in's form (--extended has one); a key column cannot be left out
EOF
    run 2 --frobnicate shop.sql
    lacks err.txt "did you mean"
    # A dump that begins with a byte order mark.
    printf '\357\273\277CREATE TABLE t (id INT PRIMARY KEY);\n' >bom.sql
    run 0 bom.sql -o bom
    compile_all bom 1
    # A name of a megabyte is cut in the messages that name it.
    python3 -c 'import sys; n = "x" * 1000000; open(sys.argv[1], "w").write(
        "CREATE TABLE %s (id INT);\nCREATE TABLE t (%s INT, %s INT);\n" % (n, n, n))' long.sql
    run 2 long.sql -o none
    has err.txt "column xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (1000000 bytes) is defined twice"
    sed -i '2d' long.sql
    run 1 long.sql -o none
    has err.txt "error: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (1000000 bytes): the name is too long"
    [ "$(wc -L <err.txt)" -lt 200 ] || fail "a line of $(wc -L <err.txt) characters"
    # A column whose name is not plain ASCII has no member: told, not dropped
    # without a word.  The others are generated as usual.
    printf 'CREATE TABLE t (id INT PRIMARY KEY, `gr\xc3\xb6\xc3\x9fe` INT, name VARCHAR(10), `\xc3\xa9t\xc3\xa9` INT NOT NULL);\n' >non-ascii.sql
    run 0 non-ascii.sql -o non-ascii
    grep -qxF "warning: t: column größe has a name that is not plain ASCII, which no C member can carry; left out" err.txt ||
        { cat err.txt >&2; fail "no plain warning for größe"; }
    has err.txt "warning: t: column été has a name that is not plain ASCII, which no C member can carry; left out, and as it is NOT NULL without a default, insert_T will fail on a server in strict SQL mode (the default)"
    lacks non-ascii/t.c "größe"
    has non-ascii/t.c "char Name[41];"
    compile_all non-ascii 1
    # A key column cannot be left out: its table fails, without a file.
    printf 'CREATE TABLE t (`gr\xc3\xb6\xc3\x9fe` INT PRIMARY KEY, a INT);\nCREATE TABLE u (b INT);\n' >non-ascii-key.sql
    run 1 non-ascii-key.sql -o non-ascii-key
    has err.txt "error: t: key column größe has a name that is not plain ASCII, which no C member can carry"
    [ -f non-ascii-key/u.c ] && [ ! -e non-ascii-key/t.c ] || fail "wrong files after a non-ASCII key column"
    # A failed table writes nothing and stops no other table.
    rm -rf out
    run 1 blob.sql -o out
    has out.txt "1 file written to out/, 0 unchanged, 1 table failed"
    [ -f out/u.c ] && [ ! -e out/t.c ] || fail "wrong files after a failed table"
    run 0 blob.sql --skip-unsupported -o out
    has err.txt "warning: t: column p has the type blob (code 0), which has no C form in the plug-in's form (--extended has one); left out"
    lacks err.txt "insert_T will fail"
    has out.txt "1 file written to out/, 1 unchanged, 0 tables failed"
    compile_all out 2
    lacks out/t.c "p;"
    # A key column is never left out: the table fails whatever the option.
    rm -rf out
    run 1 binary-key.sql --skip-unsupported -o out
    has out.txt "0 files written to out/, 0 unchanged, 1 table failed"
    [ ! -e out ] || fail "files written for a table without its key"
    # A column left out that the server needs a value for makes the insert fail.
    printf 'CREATE TABLE order_note (id INT PRIMARY KEY, body BLOB NOT NULL, opt BLOB NOT NULL DEFAULT %s, pic BLOB);\n' "'x'" >not-null.sql
    run 0 not-null.sql --skip-unsupported -o out
    has err.txt "warning: order_note: column body has the type blob (code 0), which has no C form in the plug-in's form (--extended has one); left out, and as it is NOT NULL without a default, insert_OrderNote will fail on a server in strict SQL mode (the default)"
    grep -qxF "warning: order_note: column opt has the type blob (code 0), which has no C form in the plug-in's form (--extended has one); left out" err.txt ||
        { cat err.txt >&2; fail "no plain warning for opt"; }
    grep -qxF "warning: order_note: column pic has the type blob (code 0), which has no C form in the plug-in's form (--extended has one); left out" err.txt ||
        { cat err.txt >&2; fail "no plain warning for pic"; }
    ;;
charset)
    # Texts are sized for the connection's character set, whatever the
    # column's; a JSON model keeps its own lengths.
    printf 'CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10) CHARACTER SET latin1,\n  tag ENUM('"'a','bcd'"') CHARACTER SET gbk) DEFAULT CHARSET=latin1;\n' >t.sql
    # options | length of name | length of tag
    while IFS='|' read -r options name tag; do
        # shellcheck disable=SC2086
        run 0 t.sql $options --print-model
        has out.txt "\"type_name\": \"varchar(10)\", \"type\": 7, \"length\": $name,"
        has out.txt "\"type_name\": \"enum('a','bcd')\", \"type\": 8, \"length\": $tag,"
        cp out.txt "model$name.json"
        # shellcheck disable=SC2086
        run 0 t.sql $options -o "out$name"
        has "out$name/t.c" "    char Name[$((name + 1))];"
    done <<EOF
|40|12
--charset utf8mb4|40|12
--charset latin1|10|3
--charset GBK|20|6
--charset utf8|30|9
EOF
    run 0 model10.json -o json
    cmp json/t.c out10/t.c || fail "the JSON model's lengths were not kept"
    run 0 model10.json --charset utf8mb4 -o json-utf8mb4
    has err.txt "warning: --charset does not change a JSON model: its text lengths are used as they are"
    cmp json/t.c json-utf8mb4/t.c || fail "--charset changed a JSON model's lengths"
    ;;
boundary)
    # The program does not link the plug-in: it finds it at run time, by
    # default beside itself, else where --plugin says.
    readelf -d "$gen" | grep NEEDED >needed.txt
    lacks needed.txt corvenda
    nm -D --undefined-only "$gen" >undefined.txt
    lacks undefined.txt registGenerate
    lacks undefined.txt tavrin
    mkdir elsewhere
    cp "$gen" elsewhere/
    run 2 "$src/examples/shop.sql" customers -o none --plugin elsewhere/libcorvenda.so
    has err.txt "error: cannot load the plug-in elsewhere/libcorvenda.so:"
    run 2 "$src/examples/shop.sql" customers -o none --plugin libcorvenda.so
    has err.txt "error: cannot load the plug-in libcorvenda.so:"
    moved=$work/elsewhere/$(basename "$gen")
    "$moved" "$src/examples/shop.sql" customers -o none >out.txt 2>err.txt && fail "ran without a plug-in"
    # The places looked in, and the way out.
    has err.txt "error: cannot load the plug-in libcorvenda.so, looked for beside corvenda-gen and in ../lib/corvenda/:"
    has err.txt "  $work/elsewhere/libcorvenda.so: "
    has err.txt "  $work/lib/corvenda/libcorvenda.so: "
    has err.txt "--plugin PATH names the plug-in to load"
    [ ! -e none ] || fail "files written without a plug-in"
    # Installed: bin/corvenda-gen and lib/corvenda/libcorvenda.so.
    mkdir -p lib/corvenda
    cp "$(dirname "$gen")/libcorvenda.so" lib/corvenda/
    "$moved" "$src/examples/shop.sql" customers -o installed >out.txt 2>err.txt ||
        { cat err.txt >&2; fail "the plug-in in ../lib/corvenda/ not found"; }
    # The one beside the program comes first.
    echo 'int corvenda_nothing(void) { return 0; }' >nothing.c
    cc -shared -fPIC -o elsewhere/libcorvenda.so nothing.c
    "$moved" "$src/examples/shop.sql" customers -o none >out.txt 2>err.txt && fail "ran with a plug-in without registGenerate"
    has err.txt "error: the plug-in $work/elsewhere/libcorvenda.so has no function registGenerate"
    cp "$(dirname "$gen")/libcorvenda.so" elsewhere/
    "$moved" "$src/examples/shop.sql" customers -o beside >out.txt 2>err.txt
    cmp beside/customers.c installed/customers.c || fail "the plug-in beside and in ../lib/corvenda/ differ in output"
    cp elsewhere/libcorvenda.so plugin-copy.so
    run 0 "$src/examples/shop.sql" customers -o copy --plugin plugin-copy.so
    cmp beside/customers.c copy/customers.c || fail "the two plug-in copies differ in output"
    ;;
terminal)
    # A progress line per table on a terminal, none otherwise.
    script -qec "'$gen' '$src/examples/shop.sql' -o tty" /dev/null >tty.txt </dev/null
    has tty.txt "[1/5] customers -> tty/customers.c"
    has tty.txt "[5/5] audit_log -> tty/audit_log.c"
    run 0 "$src/examples/shop.sql" -o pipe
    lacks out.txt "[1/5]"
    ;;
language)
    run 0 "$src/examples/shop.sql" customers -o en
    run 0 "$src/examples/shop.sql" customers --language Chinese -o zh
    ! cmp -s en/customers.c zh/customers.c || fail "--language Chinese changed nothing"
    compile_all zh 1
    sed 's/"language": "English"/"language": "Chinese"/' "$src/examples/shop.json" >chinese.json
    run 0 chinese.json customers -o zh-model
    cmp zh/customers.c zh-model/customers.c || fail "the model's language is not used"
    run 0 chinese.json customers --language English -o en-option
    cmp en/customers.c en-option/customers.c || fail "--language does not override the model"
    # A file has one encoding: in Chinese the plug-in's fixed text is GBK,
    # and the comments it is handed are GB18030, of which GBK is a part; in
    # English both are UTF-8.  Every comment comes back when decoded, but
    # for the characters whose GB18030 bytes the plug-in would take for a
    # bidirectional control or a backslash before a line end: 販 (D8 9C)
    # and 淺 (9C 5C) at the end of a comment are written as their code points.
    comments=(客户表 客户编号 '姓名, 販賣' 尺寸淺 淺色)
    printf "CREATE TABLE kunde (id INT PRIMARY KEY COMMENT '%s', name VARCHAR(20) COMMENT '%s',
      size ENUM('大','小') COMMENT '%s', tint INT COMMENT '%s') COMMENT '%s';\n" "${comments[1]}" "${comments[2]}" \
        "${comments[3]}" "${comments[4]}" "${comments[0]}" >zh.sql
    for language in Chinese English; do
        encoding=GB18030
        expected=(客户表 客户编号 '姓名, U+8CA9賣' '尺寸U+6DFA' 淺色)
        if [ "$language" = English ]; then encoding=UTF-8 expected=("${comments[@]}"); fi
        run 0 zh.sql --language $language -o "plain-$language"
        [ ! -s err.txt ] || { cat err.txt >&2; fail "messages on standard error"; }
        run 0 zh.sql --language $language --extended -o "ext-$language"
        for f in "plain-$language/kunde.c" "ext-$language/kunde.c" "ext-$language/kunde.h"; do
            iconv -f $encoding -t UTF-8 "$f" >decoded.txt || fail "$f is not $encoding throughout"
            for comment in "${expected[@]}"; do has decoded.txt "$comment"; done
        done
    done
    iconv -f GB18030 -t UTF-8 plain-Chinese/kunde.c >decoded.txt
    has decoded.txt "/* 尺寸U+6DFA enum('大','小') */"
    compile_all plain-Chinese 1
    compile_all ext-Chinese 2
    # What cannot be in GB18030 as well: a table name, which is its name in
    # the SQL text too, and a comment that is not UTF-8.
    printf "CREATE TABLE \`客户\` (id INT PRIMARY KEY COMMENT 'caf\351');\n" >names.sql
    run 0 names.sql --language Chinese -o names
    has err.txt "warning: 客户: the name is not ASCII: it stays UTF-8 in the file in Chinese"
    has err.txt "warning: 客户: the comment of column id is not UTF-8: written as it is"
    ;;
password)
    # Never shown, whatever happens.
    run 2 --server -S "$work/no-server.sock" -u someone -pTopSecret1 -D shop -o out
    has err.txt "error: cannot connect to the server:"
    lacks err.txt TopSecret1
    lacks out.txt TopSecret1
    run 2 --server -S "$work/no-server.sock" --password=TopSecret2 -D shop -o out
    lacks err.txt TopSecret2
    [ ! -e out ] || fail "files written without a server"
    run 2 --server -h 127.0.0.1 -P 1 -D shop -o out
    has err.txt "error: cannot connect to the server:"
    # -p alone on a terminal: the prompt, and the password not echoed.  (The
    # password comes a moment later: the prompt drops what was typed ahead.)
    (sleep 1; printf 'TopSecret3\n') | script -qec "'$gen' --server -S '$work/no-server.sock' -p -D shop -o out" \
        /dev/null >tty.txt || true
    has tty.txt "Enter password: "
    has tty.txt "error: cannot connect to the server:"
    lacks tty.txt TopSecret3
    ;;
server-generate)
    db=corvenda_host_cli
    client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -pcorvenda-test)
    "${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db"
    "${client[@]}" "$db" <"$src/examples/shop.sql"
    run 0 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db" -o live
    has out.txt "5 files written to live/, 0 unchanged, 0 tables failed"
    expect_shop_files live
    run 0 "$src/examples/shop.sql" -o ddl
    diff -r -x .corvenda.files ddl live >&2 || fail "the live server and the DDL give different files"
    run 0 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db" orders -o one
    [ "$(find one -name '*.c')" = one/orders.c ] || fail "table filter with --server"
    # The extended form names the database and its server, never the password.
    run 0 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db" --extended orders -o ext
    has ext/orders.h " * Input: the database $db on localhost"
    lacks ext/orders.h corvenda-test
    ;;
server-charset)
    # Texts of full length in characters that take more bytes in the
    # connection's set than in the column's come back whole, from files that
    # the DDL, mariadb-dump's output and the live server give alike.
    db=corvenda_host_charset
    client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults --default-character-set=utf8mb4 -S "${CORVENDA_SERVER_SOCKET:?}"
            -u corvenda -pcorvenda-test)
    "${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db"
    "${client[@]}" "$db" <"$src/tests/server/charset.sql"
    live=(--server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db")
    "${CORVENDA_MYSQLDUMP:?}" --no-defaults -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test --no-data "$db" \
        >dump.sql
    program() {  # GENERATED_FILE WORK_DIR CFLAG...: the test program of the table, run
        local file=$work/$1 dir=$2
        shift 2
        "$src/tests/server/run-table.sh" "$(basename "$file" .c)" "$file" "$src/tests/server/test_charset.c" \
            "$CORVENDA_SERVER_SOCKET" "$dir" "-DTEST_DATABASE=\"$db\"" "$@" >"$dir.txt" 2>&1 ||
            { cat "$dir.txt" >&2; fail "the test program of $file failed"; }
    }
    for charset in utf8mb4 latin1; do
        run 0 "$src/tests/server/charset.sql" --charset $charset -o ddl-$charset
        run 0 "${live[@]}" --charset $charset -o live-$charset
        diff -r -x .corvenda.files ddl-$charset live-$charset >&2 || fail "the live server and the DDL differ for $charset"
        run 0 dump.sql --charset $charset -o dump-$charset
        diff -r -x .corvenda.files ddl-$charset dump-$charset >&2 || fail "mariadb-dump's output and the DDL differ for $charset"
    done
    run 0 "$src/tests/server/charset.sql" -o ddl
    diff -r ddl ddl-utf8mb4 >&2 || fail "utf8mb4 is not the default"
    has ddl/text_latin1.c "    char Name[41];"
    has ddl/text_gbk.c "    char Name[41];"
    has ddl/text_gbk.c "    char Marks[21];"
    program ddl/text_latin1.c latin1-utf8mb4
    program ddl/text_gbk.c gbk-utf8mb4 -DTEXT_GBK
    # A program that connects with latin1 needs only a byte a character.
    has ddl-latin1/text_latin1.c "    char Name[11];"
    program ddl-latin1/text_latin1.c latin1-latin1 '-DTEST_CHARSET="latin1"'
    ;;
server-key)
    # A key column without a C form fails its table, whatever the options; a
    # NOT NULL column left out makes the insert fail, as the warning says.
    db=corvenda_host_key
    client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -pcorvenda-test)
    "${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db; USE $db;
        CREATE TABLE cat_link (cl_from INT NOT NULL, cl_to VARBINARY(255) NOT NULL, cl_sort VARCHAR(20),
                               PRIMARY KEY (cl_from, cl_to));
        CREATE TABLE note (id INT NOT NULL PRIMARY KEY, body VARCHAR(20), picture BLOB NOT NULL)"
    live=(--server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db")
    for options in "" --skip-unsupported; do
        rm -rf out
        # shellcheck disable=SC2086
        run 1 "${live[@]}" cat_link $options -o out
        has err.txt "error: cat_link: column cl_to of the primary key has the type varbinary(255) (code 0), which has no C form in the plug-in's form (--extended has one); a key column cannot be left out"
        [ ! -e out ] || fail "files written for a table without its key"
    done
    run 0 "${live[@]}" note --skip-unsupported -o out
    has err.txt "warning: note: column picture has the type blob (code 0), which has no C form in the plug-in's form (--extended has one); left out, and as it is NOT NULL without a default, insert_Note will fail on a server in strict SQL mode (the default)"
    cat >insert.c <<EOF
#include "out/note.c"
int main(void)
{
    ST_Note n;
    MYSQL *db = mysql_init(NULL);
    if (!mysql_real_connect(db, NULL, "corvenda", "corvenda-test", "$db", 0, "$CORVENDA_SERVER_SOCKET", 0)) return 2;
    memset(&n, 0, sizeof(n));
    n.Id = 1;
    strcpy(n.Body, "hello");
    return insert_Note(db, &n) == FUNC_SUCCESS ? 1 : 0;
}
EOF
    # shellcheck disable=SC2046
    cc -std=c99 -Wall -Wextra -Werror $(mariadb_config --cflags) insert.c -o insert $(mariadb_config --libs) ||
        fail "insert.c does not compile"
    ./insert >insert.txt || { cat insert.txt >&2; fail "insert_Note did not fail"; }
    has insert.txt "Field 'picture' doesn't have a default value"
    ;;
server-injection)
    # The comments of the case injection, stored by the server and read from
    # information_schema.
    db=corvenda_host_injection
    client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults --default-character-set=utf8mb4 -S "${CORVENDA_SERVER_SOCKET:?}"
            -u corvenda -pcorvenda-test)
    "${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db"
    hostile_schema >hostile.sql
    "${client[@]}" "$db" <hostile.sql
    live=(--server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db")
    for form in plain extended; do
        options=()
        [ "$form" = extended ] && options+=(--extended)
        run 0 "${live[@]}" "${options[@]}" -o "live-$form"
        comments_hold "live-$form"
        # the extended form's runtime besides the tables
        compile_all "live-$form" $((${#leak_texts[@]} + 1 + ${#options[@]}))
    done
    has live-plain/t0.c ' * t0 - x *U+005C'
    # The comments come through the server byte for byte.  (The type text of
    # e differs: the DDL reader writes the ENUM values' line ends as \n, the
    # server as they are.)
    run 0 hostile.sql -o ddl
    diff -r -x e.c -x .corvenda.files ddl live-plain >&2 || fail "the live server and the DDL give different files"
    ;;
server-wrong-password)
    run 2 --server -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -pWrongPassword -D corvenda_test -o out
    has err.txt "error: cannot connect to the server: Access denied for user 'corvenda'"
    lacks err.txt WrongPassword
    [ ! -e out ] || fail "files written"
    ;;
server-defaults-file)
    # Where to connect and the database, from an option file: its [client]
    # group, and our own [corvenda-gen] after it; from the usual files
    # (~/.my.cnf) without --defaults-file.  Options on the command line win;
    # a file that cannot be read is refused.
    client=$(printf '[client]\nuser=corvenda\npassword=corvenda-test\nsocket=%s' "${CORVENDA_SERVER_SOCKET:?}")
    printf '%s\n' "$client" >no-database.cnf
    printf '%s\ndatabase=corvenda_test\n' "$client" >client.cnf
    # The connection's character set of a file is not the one names are read in.
    printf '%s\ndatabase=no_such_db\ndefault-character-set=latin1\n[corvenda-gen]\ndatabase=corvenda_test\n' \
        "$client" >own-group.cnf
    run 0 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D corvenda_test country -o given
    compile_all given 1
    # option file | more arguments | exit status | what is said
    while IFS='|' read -r file args want message; do
        rm -rf out
        # shellcheck disable=SC2086
        run "$want" --server --defaults-file "$file" $args country -o out
        has "$([ "$want" -eq 0 ] && echo out.txt || echo err.txt)" "$message"
        if [ "$want" -eq 0 ]; then
            diff -r given out >&2 || fail "$file $args: not the files of the options given"
            has err.txt "warning: country: column größe has a name that is not plain ASCII"
        else
            [ ! -e out ] || fail "$file $args: files written"
        fi
    done <<EOF
client.cnf||0|1 file written to out/, 0 unchanged, 0 tables failed
own-group.cnf||0|1 file written to out/, 0 unchanged, 0 tables failed
no-database.cnf|-D corvenda_test|0|1 file written to out/, 0 unchanged, 0 tables failed
no-database.cnf||2|error: no database chosen: -D/--database names it, or database= in the [client] or [corvenda-gen] group of an option file
client.cnf|-D no_such_db|2|Unknown database 'no_such_db'
client.cnf|-u nobody|2|Access denied for user 'nobody'
missing.cnf||2|error: --defaults-file missing.cnf: cannot be read: No such file or directory
.||2|error: --defaults-file .: cannot be read: is a directory
EOF
    # A pipe is read by the client library, not before.
    run 0 --server --defaults-file <(cat client.cnf) country -o piped
    diff -r given piped >&2 || fail "an option file from a pipe"
    # The usual option files, here ~/.my.cnf.
    mkdir home
    cp client.cnf home/.my.cnf
    HOME=$work/home run 0 --server country -o home-out
    diff -r given home-out >&2 || fail "the database of ~/.my.cnf"
    ;;
queries)
    # A query file of every kind, typed against examples/library.sql: its
    # files are the golden files tests/golden/extended/catalog.h and
    # catalog.c (CORVENDA_UPDATE_GOLDEN=1 rewrites them).  A file with
    # problems lists them all, exit 1, and writes nothing for itself.
    run 0 --extended "$src/examples/library.sql" --queries "$src/tests/golden/queries/catalog.sql" -o out
    for f in catalog.h catalog.c; do
        if [ -n "${CORVENDA_UPDATE_GOLDEN:-}" ]; then
            cp "out/$f" "$src/tests/golden/extended/$f"
        else
            diff -u "$src/tests/golden/extended/$f" "out/$f" >&2 || fail "$f differs from its golden file"
        fi
    done
    # The query file's files are of this run as the tables' are: the same
    # run again finds nothing stale, --check nothing to do, --prune
    # nothing to remove.
    run 0 --extended "$src/examples/library.sql" --queries "$src/tests/golden/queries/catalog.sql" -o out
    lacks err.txt "stale"
    run 0 --extended "$src/examples/library.sql" --queries "$src/tests/golden/queries/catalog.sql" -o out --check
    run 0 --extended "$src/examples/library.sql" --queries "$src/tests/golden/queries/catalog.sql" -o out --prune
    [ -f out/catalog.c ] && [ -f out/catalog.h ] || fail "--prune removed the query file's files"
    grep -qx $'library.sql\tcatalog.h' out/.corvenda.files || fail "the query file's files are not in the record"
    # An UPDATE of tables joined is typed as the README says: the ? after
    # SET as the column it sets, the one in WHERE as the column compared.
    printf -- '-- name: ReturnLoans :execrows\nUPDATE loans l JOIN books b ON b.id = l.book_id SET l.returned_at = ? WHERE b.title = ? AND l.returned_at IS NULL;\n' >joined.sql
    run 0 --extended "$src/examples/library.sql" --queries joined.sql -o joined
    for member in "char ReturnedAt[20];" "char ReturnedAtIsNull;" "char Title[801];"; do has joined/joined.h "    $member"; done
    compile_all joined 5
    # One file for each --queries, before INPUT too; a symbolic link is
    # followed as for INPUT.
    ln -s "$src/tests/golden/queries/catalog.sql" linked.sql
    run 0 --extended --queries linked.sql "$src/examples/library.sql" --exclude members -o first
    [ -f first/linked.c ] && [ ! -e first/members.c ] && [ -f first/books.c ] || fail "--queries or --exclude took INPUT"
    printf -- '-- name: Fine :one\nSELECT id FROM members WHERE id = ?;\n\n-- name: Bad :many\nSELECT nope FROM members;\n\n-- name: Worse :one\nSELECT id FROM nowhere WHERE x = ?;\n' >bad.sql
    run 1 --extended "$src/examples/library.sql" --queries bad.sql -o bad-out
    # The summary counts files, both of each table and of the runtime, and
    # the query files apart.
    has out.txt "$((2 * $(grep -c '^CREATE TABLE' "$src/examples/library.sql") + 2)) files written to bad-out/, 0 unchanged, 0 tables and 1 query file failed"
    has err.txt "bad.sql:5:"
    has err.txt "bad.sql:8:"
    [ ! -e bad-out/bad.c ] && [ ! -e bad-out/bad.h ] || fail "a query file with problems was written"
    [ -f bad-out/members.c ] || fail "the tables were not written beside the refused query file"
    # In Chinese a query file is one encoding, GB18030, as a table's file:
    # its comments converted, the statement sent in UTF-8 as octal escapes.
    printf -- '-- name: Titles :many\n-- 书名\nSELECT id, title FROM books WHERE title <> '"'"'书'"'"' AND id > ?;\n' >zh.sql
    run 0 --extended --language Chinese "$src/examples/library.sql" --queries zh.sql -o zh
    for f in zh/zh.h zh/zh.c; do iconv -f GB18030 -t UTF-8 "$f" >"$f.utf8" || fail "$f is not GB18030"; done
    has zh/zh.h.utf8 " * 书名"
    has zh/zh.h.utf8 "title <> '书'"
    has zh/zh.c "'\\344\\271\\246'"
    compile_all zh 5
    ;;
query-limits)
    # Hostile query files: chains that made the typing recurse once per
    # element (6,000 terms, 10,000 UNION ALL, 50,000 JOINs in 12 KB to 650 KB
    # crashed it), refused at their line; the problems of a file listed up to
    # 100, the rest counted; a literal of 16 MiB without a space, which was
    # cut into lines in quadratic time (10 MiB took 189 s), generated.
    printf 'CREATE TABLE members (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL, note TEXT);\n' >members.sql
    python3 - <<'EOF'
head = b'-- name: Chain :many\n'
open('plus.sql', 'wb').write(head + b'SELECT id' + b' + id' * 6000 + b' AS n FROM members;\n')
open('union.sql', 'wb').write(head + b'SELECT id FROM members' + b' UNION ALL SELECT id FROM members' * 10000 + b';\n')
open('joins.sql', 'wb').write(head + b'SELECT 1 AS n FROM members' + b' JOIN members' * 50000 + b';\n')
open('markers.sql', 'wb').write(head + b'SELECT id FROM members WHERE id IN (?' + b', ?' * 5000 + b');\n')
open('unnamed.sql', 'wb').write(b'SELECT 1;\n' * 1000)
open('digits.sql', 'wb').write(b'-- name: Digits :one\nSELECT ' + b'7' * (16 << 20) + b' AS n /*:bigint*/;\n')
EOF
    for q in plus union joins; do
        run 1 --extended members.sql --queries $q.sql -o out
        has err.txt "error: $q.sql:2:"
        grep -q -e "nested more deeply than 250 levels" -e "more than 100000 tokens" err.txt || fail "$q.sql: no limit told"
    done
    run 1 --extended members.sql --queries markers.sql -o out
    [ "$(grep -c '^error: markers.sql:2:' err.txt)" -eq 100 ] || fail "markers.sql: not the first 100 problems"
    has err.txt "error: markers.sql: ... and 4900 more problems"
    run 1 --extended members.sql --queries unnamed.sql -o out
    [ "$(grep -c '^error: unnamed.sql:' err.txt)" -eq 101 ] || fail "unnamed.sql: not 100 problems and a count"
    has err.txt "error: unnamed.sql: ... and 900 more problems"
    run 0 --extended members.sql --queries digits.sql -o out
    # An INSERT that the server would refuse in strict mode is warned about.
    printf -- '-- name: AddMember :exec\nINSERT INTO members (id) VALUES (?);\n' >insert.sql
    run 0 --extended members.sql --queries insert.sql -o out
    has err.txt "warning: insert.sql:2:13: the INSERT leaves out the column name, which is NOT NULL without a default"
    [ -f out/insert.c ] || fail "the query file with a warning was not written"
    [ "$(grep -c '^    "7\{90\}"$' out/digits.c)" -gt 180000 ] || fail "the literal was not cut into lines of 90"
    ;;
message-text)
    # Every message shows control bytes escaped, whichever reader made it (an
    # ESC from a query file set the terminal's title, a zero byte cut the
    # message), and a long token of a JSON model is cut as a long name is
    # (a number of 32M digits was echoed whole, 33 MB).
    printf -- '-- name: Ab\033]0;title\a :one\nSELECT 1 AS n;\n-- name: Cd\0ef :one\nSELECT 1 AS n;\n' >esc.sql
    printf -- '-- name: Get :one\nSELECT id FROM members WHERE \033[2J\0 = 1;\n' >nul.sql
    printf 'CREATE TABLE members (id INT PRIMARY KEY);\n' >members.sql
    for q in esc nul; do
        run 1 --extended members.sql --queries $q.sql -o out
        if LC_ALL=C grep -q -P '[\x00-\x08\x0B-\x1F\x7F]' err.txt; then fail "$q.sql: a control byte reached the terminal"; fi
    done
    run 1 --extended members.sql --queries esc.sql -o out
    has err.txt 'error: esc.sql:1:1: the query name Ab\x1B]0;title\x07 is no name'
    has err.txt 'error: esc.sql:3:1: the query name Cd\x00ef is no name'
    run 1 --extended members.sql --queries nul.sql -o out
    has err.txt "error: nul.sql:2:"
    python3 -c "
import sys
head = b'{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11, \"length\": '
open('long.json', 'wb').write(head + b'7' * (32 << 20) + b'}]}]}')
open('short.json', 'wb').write(head + b'7' * 100 + b'x}]}]}')"
    run 2 long.json -o out
    [ "$(wc -c <err.txt)" -lt 200 ] || fail "the long number was echoed"
    has err.txt "error: long.json:1:75: a number of more than 1 MiB, which no model holds"
    run 2 short.json -o out
    has err.txt "last read: '$(printf '7%.0s' $(seq 64))... (101 bytes)'"
    ;;
server-quickstart)
    # The README's quick start as it stands there, twice: its program is
    # examples/quickstart.c, and its commands, run in a directory like the
    # root of a checkout with ~/.my.cnf connecting to the test server, make
    # the database shop, generate, compile and run it; the program runs a
    # third time on the database as it left it.
    readme_block '## Quick start' c | diff - "$src/examples/quickstart.c" >&2 || fail "the quick start's program is not examples/quickstart.c"
    readme_block '## Quick start' sh >commands.sh
    grep -q '^build/corvenda-gen --extended ' commands.sh || fail "no corvenda-gen command in the quick start"
    grep -q '^mariadb .*CREATE DATABASE' commands.sh || fail "the quick start makes no database"
    example_checkout shop "$src/examples/shop.sql"
    "${CORVENDA_MYSQL_CLIENT:?}" --no-defaults -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -e "DROP DATABASE shop"
    # The commands after the build, which this build tree has done; mariadb
    # is the client of the test server.
    grep -v '^scripts/install-deps' commands.sh >run.sh
    mkdir bin
    ln -s "$CORVENDA_MYSQL_CLIENT" bin/mariadb
    for attempt in 1 2; do
        HOME=$work/home PATH=$work/bin:$PATH bash -euo pipefail run.sh >out.txt 2>err.txt ||
            { cat out.txt err.txt >&2; fail "the quick start fails (run $attempt)"; }
        grep -qE '^customer [0-9]+: Ada Lovelace, 0 points, since [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}$' out.txt ||
            { cat out.txt >&2; fail "the quick start's program printed something else (run $attempt)"; }
        cat out.txt
    done
    HOME=$work/home ./quickstart >again.txt 2>err.txt || { cat again.txt err.txt >&2; fail "./quickstart fails again"; }
    grep -qE '^customer [0-9]+: Ada Lovelace' again.txt || fail "./quickstart again printed something else"
    ;;
server-loans)
    # The README's example of the lookups as it stands there: its program
    # is examples/loans.c, and its commands, run in a directory like the
    # root of a checkout, generate, compile and run it twice (an upsert
    # that adds the book, then one that finds it as it was) against a
    # database library made from examples/loans.sql.
    readme_block '**Lookups, upsert' c | diff - "$src/examples/loans.c" >&2 || fail "the README's program is not examples/loans.c"
    readme_block '**Lookups, upsert' sh >commands.sh
    grep -q '^build/corvenda-gen --extended examples/loans.sql' commands.sh || fail "no corvenda-gen command"
    example_checkout library "$src/examples/loans.sql"
    HOME=$work/home bash -euo pipefail commands.sh >out.txt 2>err.txt || { cat out.txt err.txt >&2; fail "the example fails"; }
    HOME=$work/home ./loans >again.txt 2>err.txt || { cat again.txt err.txt >&2; fail "the example fails again"; }
    cat out.txt again.txt
    stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}'
    grep -qx 'book 9780140449136: added' out.txt || fail "the first upsert did not add the book"
    grep -qx 'book 9780140449136: as it was' again.txt || fail "the second upsert changed the book"
    for file in out.txt again.txt; do
        grep -qE "^member [0-9]+, Ada Lovelace, joined $stamp\$" "$file" || fail "no member line in $file"
        lent=$(sed -nE "s/^loan [0-9]+: lent at ($stamp), due on 2027-01-25\$/\1/p" "$file")
        [ -n "$lent" ] || fail "no loan line, or not due three weeks on, in $file"
        # The update wrote back the loaned_at that the insert read
        grep -qx "  2027-01-04 9780140449136, lent at $lent, back" "$file" || fail "loaned_at moved in $file"
        grep -qx '0 loans out' "$file" || fail "no count in $file"
    done
    ;;
server-queries)
    # The README's "Your own queries": examples/library-queries.c against a
    # database library_queries made from examples/library.sql, with the functions of
    # examples/library-queries.sql; the list with 1, 2, 3 and 1,000 keys
    # (each size a statement of the session); --server catches a misspelt
    # column with its line and the server's message.
    # The file is its two lines of comment and a blank line, then the queries.
    readme_block '## Your own queries' sql | diff - <(tail -n +4 "$src/examples/library-queries.sql") >&2 ||
        fail "the queries of \"Your own queries\" are not examples/library-queries.sql"
    readme_block '## Your own queries' c >excerpt.c
    [ -s excerpt.c ] || fail "no program in \"Your own queries\""
    while IFS= read -r line; do
        [ -z "$line" ] || grep -qxF -- "    $line" "$src/examples/library-queries.c" ||
            fail "the line of \"Your own queries\" is not in examples/library-queries.c: $line"
    done <excerpt.c
    example_checkout library_queries "$src/examples/library.sql"
    echo database=library_queries >>home/.my.cnf
    client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -pcorvenda-test)
    {
        echo "INSERT INTO members (email, name, joined) VALUES ('ada@example.org', 'Ada', '2025-01-02'),"
        echo "    ('bob@example.org', NULL, '2025-02-03'), ('cy@example.org', 'Cy', '2025-03-04');"
        echo "INSERT INTO books (title, author) VALUES ('Notes', 'Ada'), ('Engines', NULL);"
        echo "INSERT INTO loans (member_id, book_id, loaned_at, returned_at) VALUES"
        echo "    (1, 1, '2026-02-01 10:00:00', NULL), (1, 2, '2026-03-01 11:00:00', '2026-03-09 12:00:00'),"
        echo "    (1, 2, '2025-12-01 09:00:00', NULL), (2, 1, '2026-04-01 08:00:00', NULL);"
    } | "${client[@]}" library_queries
    run 0 --extended "$src/examples/library.sql" --queries "$src/examples/library-queries.sql" -o out
    cc -std=c99 -Wall -Wextra -Werror "$src/examples/library-queries.c" out/library-queries.c out/corvenda_runtime.c \
        $(mariadb_config --cflags --libs) -Iout -o library-queries || fail "the example does not compile"
    HOME=$work/home ./library-queries >got.txt 2>err.txt ||
        { cat got.txt err.txt >&2; fail "the example fails"; }
    printf '%s\n' "loan 1: Notes on 2026-02-01 10:00:00, not returned" \
        "loan 2: Engines on 2026-03-01 11:00:00, 2026-03-09 12:00:00" "returned: 1" \
        "member 1: ada@example.org" "member 2: bob@example.org" "member 3: cy@example.org" \
        "member 1: ada@example.org since 2025-01-02" "member 3: cy@example.org since 2025-03-04" >want.txt
    diff want.txt got.txt >&2 || fail "the example printed something else"
    # --server: every statement prepared there.
    printf -- '-- name: Bad :many\nSELECT id, emial\nFROM members WHERE id = ?;\n' >bad.sql
    run 1 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda --password=corvenda-test -D library_queries --extended \
        --queries bad.sql -o server-out
    has err.txt "bad.sql:2:"
    has err.txt "emial"
    [ ! -e server-out/bad.c ] || fail "a query file the server refused was written"
    run 0 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda --password=corvenda-test -D library_queries --extended \
        --queries "$src/examples/library-queries.sql" -o server-out
    cc -std=c99 -Wall -Wextra -Werror -c server-out/library-queries.c $(mariadb_config --cflags) -o lq.o ||
        fail "the query file typed by the server does not compile"
    ;;
server-prompt)
    # Without a terminal the password asked for by -p is the first line of
    # standard input, read without a prompt.
    echo corvenda-test >pw.txt
    got=0
    setsid -w "$gen" --server -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -p -D corvenda_test country -o out \
        <pw.txt >out.txt 2>err.txt || got=$?
    [ "$got" -eq 0 ] || { cat out.txt err.txt >&2; fail "exit status $got"; }
    lacks err.txt "Enter password"
    lacks err.txt corvenda-test
    has out.txt "1 file written to out/, 0 unchanged, 0 tables failed"
    ;;
injection)
    # The texts above as table and column comments (a table COMMENT ran a
    # command when the program started), from a DDL file and from a JSON
    # model, in both forms and both languages: no comment lets code out,
    # and every file compiles.
    hostile_schema >hostile.sql
    json='{"tables": ['
    for i in "${!leak_texts[@]}"; do
        text=${leak_texts[$i]}
        json+="{\"name\": \"t$i\", \"comment\": $(json_text "${text//@/${i}_table}"), \"columns\": [
            {\"name\": \"id\", \"type\": 11, \"is_key\": true, \"comment\": $(json_text "${text//@/${i}_column}")},
            {\"name\": \"n\", \"type\": 11}]},"
    done
    # A comment or a name that ends in a backslash, and a type text that
    # begins with a line end: side by side, "/* %s %s */" joined them.
    json+="{\"name\": \"p\", \"columns\": [
        {\"name\": \"id\", \"type\": 11, \"is_key\": true, \"comment\": $(json_text '*\'),
         \"type_name\": $(json_text $'\n/ int corvenda_leak_pair; /\\\n*')},
        {\"name\": $(json_text 'n*\'), \"type\": 11, \"type_name\": $(json_text $'\n/ int corvenda_leak_name; /\\\n*')}]}]}"
    printf '%s\n' "$json" >hostile.json
    tables=$((${#leak_texts[@]} + 1))
    for language in English Chinese; do
        for form in plain extended; do
            options=(--language "$language")
            [ "$form" = extended ] && options+=(--extended)
            run 0 "${options[@]}" hostile.sql -o "ddl-$form-$language"
            comments_hold "ddl-$form-$language"
            compile_all "ddl-$form-$language" $((tables + ${#options[@]} - 2))
            run 0 "${options[@]}" hostile.json -o "json-$form-$language"
            comments_hold "json-$form-$language"
            compile_all "json-$form-$language" $((tables + ${#options[@]} - 2))
        done
    done
    # The line ends of a comment stay; the backslash before one is its code
    # point.
    has ddl-plain-English/t0.c ' * t0 - x *U+005C'
    has ddl-plain-English/t0.c '                /* x *U+005C'
    # A trigraph in a table name: the plug-in's file compiles as C99, whose
    # compilers replace trigraphs; the extended form refuses the name, since
    # "#include" has no escape.
    printf 'CREATE TABLE `tri??=graph` (id INT PRIMARY KEY COMMENT %s);\n' "'a??/'" >trigraph.sql
    run 0 trigraph.sql -o trigraph
    compile_all trigraph 1
    comments_hold trigraph
    run 1 --extended trigraph.sql -o trigraph-ext
    has err.txt "error: tri??=graph: Table name cannot be included: C99 turns a trigraph in it (??= and the like) into another character"
    [ -z "$(find trigraph-ext -type f -name 'tri*' 2>/dev/null)" ] || fail "files written for a name with a trigraph"
    ;;
regenerate)
    # A second run keeps every unchanged file as it is, time stamp too.
    run 0 "$src/examples/shop.sql" -o out
    touch -d '2001-01-01 00:00:00' out/*.c
    # A month later: only the creation date differs.
    SOURCE_DATE_EPOCH=$((SOURCE_DATE_EPOCH + 30 * 86400)) run 0 "$src/examples/shop.sql" -o out
    has out.txt "0 files written to out/, 5 unchanged, 0 tables failed"
    [ -z "$(find out -name '*.c' -newermt '2001-01-02')" ] || fail "an unchanged file was rewritten"
    [ -z "$(find out -name '.corvenda-*')" ] || fail "a staging directory is left"
    # --check: nothing written, exit 1 once the schema changed, 0 before.
    run 0 "$src/examples/shop.sql" -o out --check
    has out.txt "0 files would be written to out/, 5 unchanged, 0 tables would fail"
    sed 's/email          VARCHAR(120)/email          VARCHAR(200)/' "$src/examples/shop.sql" >changed.sql
    ! cmp -s changed.sql "$src/examples/shop.sql" || fail "the schema change did not apply"
    printf 'CREATE TABLE added (id INT PRIMARY KEY);\nCREATE TABLE bad (p BLOB);\n' >>changed.sql
    cp -a out before
    run 1 changed.sql -o out --check
    has out.txt "out/customers.c would change"
    has out.txt "out/added.c would be created"
    has out.txt "bad would fail"
    has out.txt "2 files would be written to out/, 4 unchanged, 1 table would fail"
    diff -r before out >&2 || fail "--check changed the tree"
    [ -z "$(find out -newer changed.sql)" ] || fail "--check wrote into the tree"
    run 1 changed.sql -o out
    has out.txt "2 files written to out/, 4 unchanged, 1 table failed"
    ! cmp -s before/customers.c out/customers.c || fail "the changed file was not written"
    # A failed table leaves the last run's file as it was and no partial one.
    printf 'CREATE TABLE orders (id INT PRIMARY KEY, a_b INT, a__b INT);\n' >dup.sql
    run 1 dup.sql -o out
    cmp before/orders.c out/orders.c || fail "a failed table changed the last run's file"
    [ "$(find out -type f ! -name .corvenda.files | wc -l)" -eq 6 ] || fail "a failed table left a file"
    run 1 dup.sql -o out --keep-partial
    has err.txt "orders: what was written is kept in out/orders.c.partial"
    [ -s out/orders.c.partial ] && cmp before/orders.c out/orders.c || fail "--keep-partial"
    # A run killed with a file staged leaves the tree as it was, and the next
    # run removes its staging directory.
    cp -a out killed-before
    CORVENDA_TEST_KILL_AT=products "$gen" changed.sql -o out -j 1 >out.txt 2>err.txt && fail "not killed"
    [ -n "$(find out -maxdepth 1 -name '.corvenda-*')" ] || fail "the killed run left no staging directory"
    diff -r -x '.corvenda-*' killed-before out >&2 || fail "the killed run changed a file"
    run 1 changed.sql -o out
    [ -z "$(find out -name '.corvenda-*')" ] || fail "the staging directory of the killed run is left"
    ;;
stale)
    # A file that an earlier run generated from this input and that none of
    # its tables writes any more is stale: --check exits 1 on it, a run warns
    # and keeps it, --prune removes it.  Only a file that the tree's record
    # lists for this input and that still begins with a generated file's
    # banner: never a file of the user's, of another input, or one the record
    # does not list.
    cp "$src/examples/shop.sql" shop.sql
    printf 'CREATE TABLE other (id INT PRIMARY KEY);\n' >other.sql
    run 0 shop.sql -o plain
    run 0 other.sql -o plain
    has plain/.corvenda.files "$(printf 'shop.sql\taudit_log.c')"
    has plain/.corvenda.files "$(printf 'other.sql\tother.c')"
    echo 'int mine;' >plain/mine.c
    cp plain/customers.c plain/customers_copy.c
    sed -i '/CREATE TABLE audit_log/,/;/d' shop.sql
    cp -a plain before
    run 1 shop.sql -o plain --check
    [ "$(grep -c stale out.txt)" -eq 2 ] || fail "not one stale file"
    has out.txt "plain/audit_log.c is stale: no table of shop.sql writes it"
    has out.txt "0 files would be written to plain/, 4 unchanged, 0 tables would fail, 1 stale file"
    run 1 shop.sql -o plain --check --prune
    has out.txt "plain/audit_log.c would be removed: no table of shop.sql writes it"
    diff -r before plain >&2 || fail "--check changed the tree"
    run 0 shop.sql -o plain
    has err.txt "warning: plain/audit_log.c is stale: no table of shop.sql writes it; --prune removes it"
    has out.txt "0 files written to plain/, 4 unchanged, 0 tables failed, 1 stale file kept"
    # The tables of the input that a run leaves out are not stale.
    run 1 shop.sql customers -o plain --check
    [ "$(grep -c stale out.txt)" -eq 2 ] || fail "tables left out are taken for stale"
    run 0 shop.sql -o plain --prune
    has out.txt "plain/audit_log.c removed: no table of shop.sql writes it"
    has out.txt "0 files written to plain/, 4 unchanged, 0 tables failed, 1 stale file removed"
    [ "$(cd plain && ls -A | tr '\n' ' ')" = ".corvenda.files customers.c customers_copy.c mine.c order_items.c orders.c other.c products.c " ] ||
        { ls -A plain >&2; fail "not the files left after --prune"; }
    lacks plain/.corvenda.files audit_log.c
    run 0 shop.sql -o plain --check
    run 0 other.sql -o plain --check
    # Both files of the extended form, in folders; a folder left empty goes.
    cp "$src/examples/shop.sql" shop.sql
    run 0 --extended shop.sql --folder db/x -o ext
    run 0 --extended shop.sql --folder y -o ext --prune
    [ "$(cd ext && find . -type f | sort | tr '\n' ' ')" = "$(printf './.corvenda.files ./corvenda_runtime.c ./corvenda_runtime.h ' &&
        for t in $shop_tables; do printf './y/%s.c ./y/%s.h ' "$t" "$t"; done)" ] ||
        { find ext >&2; fail "not the files left after --prune with another folder"; }
    [ ! -e ext/db ] || fail "the folders emptied by --prune are left"
    # The headers of the extended form are stale for the plug-in's form.
    run 1 shop.sql --folder y -o ext --check
    has out.txt "ext/y/customers.h is stale: no table of shop.sql writes it"
    has out.txt "5 files would be written to ext/, 0 unchanged, 0 tables would fail, 7 stale files"
    # A listed file that is the user's now, and listed paths that lead out
    # of the tree or through a link, are never stale.
    cp plain/customers.c outside.c
    mkdir elsewhere
    cp plain/customers.c elsewhere/x.c
    ln -s ../elsewhere plain/link
    printf 'shop.sql\t../outside.c\nshop.sql\tlink/x.c\nshop.sql\t%s/outside.c\n' "$work" >>plain/.corvenda.files
    sed -i '/CREATE TABLE products/,/;/d' shop.sql
    echo 'int my_products;' >plain/products.c
    run 0 shop.sql -o plain --prune
    lacks out.txt removed
    [ -f outside.c ] && [ -f elsewhere/x.c ] && [ -f plain/products.c ] || fail "a file not ours was removed"
    lacks plain/.corvenda.files products.c
    lacks plain/.corvenda.files outside.c
    lacks plain/.corvenda.files link/
    # No folder may take the record's place.
    printf '{"tables": [{"name": "t", "folder": ".corvenda.files", "columns": [{"name": "id", "type": 11}]}]}' >record.json
    run 1 record.json -o plain
    has err.txt "error: t: the folder .corvenda.files begins with .corvenda.files, the record of the output tree"
    ;;
c-names)
    # Two tables or query files whose C code would share a name: the
    # extended form refuses them, exit 2 and nothing written; the plug-in's
    # form is warned about.  user_info and user__info are both UserInfo;
    # userinfo and the query file USERINFO.sql both Userinfo, one guard.
    printf 'CREATE TABLE user_info (id INT PRIMARY KEY);\nCREATE TABLE user__info (id INT PRIMARY KEY);\n' >pair.sql
    run 2 --extended pair.sql -o ext
    has err.txt "error: table user_info (number 1) and table user__info (number 2) would both be UserInfo in C: ST_UserInfo, insert_UserInfo and the other names of their code, and the include guard CORVENDA_UserInfo_H"
    [ ! -e ext ] || fail "files written for two tables of one C name"
    run 0 pair.sql -o plain
    has err.txt "warning: table user_info (number 1) and table user__info (number 2) would both be UserInfo in C"
    [ -f plain/user_info.c ] && [ -f plain/user__info.c ] || fail "the plug-in's form was not written"
    printf 'CREATE TABLE userinfo (id INT PRIMARY KEY, n INT);\n' >one.sql
    for q in Get GetParams GetRow GetCursor; do
        printf -- '-- name: %s :many\nSELECT n FROM userinfo WHERE id = ?;\n' "$q" >"$q.sql"
    done
    cp Get.sql USERINFO.sql
    sed 's/name: Get /name: Other /' Get.sql >get.sql
    # query files | the message
    while IFS='|' read -r files message; do
        # shellcheck disable=SC2086
        run 2 --extended one.sql $files -o q
        has err.txt "error: $message"
        [ ! -e q ] || fail "$files: files written despite a name shared"
    done <<EOF
--queries USERINFO.sql|table userinfo (number 1) and query file USERINFO.sql (number 2) would both have the include guard CORVENDA_Userinfo_H
--queries Get.sql --queries GetParams.sql|the query Get of Get.sql and the query GetParams of GetParams.sql would both declare GetParams in C
--queries GetRow.sql --queries Get.sql|the query GetRow of GetRow.sql and the query Get of Get.sql would both declare GetRow in C
--queries Get.sql --queries GetCursor.sql|the query Get of Get.sql and the query GetCursor of GetCursor.sql would both declare GetCursor in C
--queries Get.sql --queries get.sql|query file Get.sql (number 2) and query file get.sql (number 3) would both have the include guard CORVENDA_Get_H
EOF
    # Apart, each is fine.
    for q in Get GetParams; do
        run 0 --extended one.sql --queries "$q.sql" -o "apart-$q"
        compile_all "apart-$q" 3
    done
    # A query file's name stands in #include as a table's: no quote,
    # apostrophe or trigraph.
    for name in 'qi"' "q'" 'qk??='; do
        cp GetRow.sql "$name.sql"
        run 1 --extended one.sql --queries "$name.sql" -o inc
        has err.txt "error: $name.sql: the name $name of the query file cannot be used: it holds"
        [ ! -e "inc/$name.h" ] || fail "$name.h written"
    done
    ;;
hostile)
    # Links and FIFOs in the output root are replaced, never written through.
    mkdir out outside
    echo victim >outside/victim.txt
    ln -s ../outside/victim.txt out/orders.c
    mkfifo out/customers.c
    ln -s ../outside out/evil
    run 0 "$src/examples/shop.sql" -o out
    [ "$(cat outside/victim.txt)" = victim ] || fail "written through a symbolic link"
    [ -f out/orders.c ] && [ ! -L out/orders.c ] && [ -f out/customers.c ] || fail "link or FIFO not replaced"
    compile_all out 5
    run 1 "$src/examples/shop.sql" customers --folder evil -o out
    has err.txt "error: customers: out/evil is a symbolic link, which is not followed"
    [ "$(ls outside)" = victim.txt ] || fail "written outside the output root"
    # Two tables for one file: refused before anything is written.
    printf '{"tables": [{"name": "t", "folder": "a", "columns": [{"name": "x", "type": 11}]},
      {"name": "t", "folder": "a//", "columns": [{"name": "x", "type": 11}]}]}' >same.json
    run 2 same.json -o none
    has err.txt "error: tables t (number 1) and t (number 2) would both be written to none/a/t.c"
    [ ! -e none ] || fail "files written despite a collision"
    printf '{"tables": [{"name": "t", "folder": "a", "columns": [{"name": "x", "type": 11}]},
      {"name": "t", "folder": "b", "columns": [{"name": "x", "type": 11}]}]}' >two.json
    run 2 two.json --folder same -o none
    has err.txt "would both be written to none/same/t.c"
    # A file and a folder of one name: found with the others, in either
    # order, also while the model is still being read, and in the extended
    # form for its headers.
    for order in ab ba; do
        a='{"name": "a", "columns": [{"name": "x", "type": 11}]}'
        b='{"name": "b", "folder": "a.c", "columns": [{"name": "x", "type": 11}]}'
        if [ $order = ab ]; then tables="$a, $b"; else tables="$b, $a"; fi
        echo "{\"language\": \"English\", \"tables\": [$tables]}" >file-folder.json
        for root in none existing; do
            [ $root = existing ] && mkdir -p existing
            run 2 file-folder.json -o $root -j 1
            has err.txt "would make $root/a.c both a file and a folder"
            lacks err.txt "Message:"
            if [ $root = none ]; then [ ! -e none ] || fail "files written despite a file and a folder of one name"; fi
            [ -z "$(find . -name '.corvenda-*')" ] || fail "a staging directory is left"
        done
        [ -z "$(ls -A existing)" ] || fail "files written into the root despite a file and a folder of one name"
    done
    sed 's/"a.c"/"a.h"/' file-folder.json >header-folder.json
    run 2 --extended header-folder.json -o none
    has err.txt "would make none/a.h both a file and a folder"
    run 0 header-folder.json -o plain
    [ -f plain/a.c ] && [ -f plain/a.h/b.c ] || fail "a folder a.h beside a.c refused without --extended"
    # Names that would not make compiling C are refused, with the reason;
    # UTF-8 letters are kept.
    nbsp=$(printf 'a\302\240b') rlo=$(printf 'a\342\200\256b') gbk=$(printf '\277\315\273\247')
    printf '{"tables": [
      {"name": "%s", "columns": [{"name": "x", "type": 11}]},
      {"name": "t_rlo", "columns": [{"name": "%s", "type": 11, "is_key": true}]},
      {"name": "t_nl", "columns": [{"name": "a\\nb", "type": 11}]},
      {"name": "caf\303\251_\345\256\242\346\210\267", "columns": [{"name": "id", "type": 11, "is_key": true},
        {"name": "gr\303\266\303\237e", "type": 11}]}]}' \
        "$nbsp" "$rlo" >names.json
    run 1 names.json -o names
    has err.txt 'error: a\u00A0b: the table name cannot be used: it holds U+00A0, which is no letter a C compiler takes in an identifier'
    has err.txt 'error: t_rlo: the column name a\u202Eb cannot be used: it holds U+202E, a bidirectional control character'
    has err.txt 'error: t_nl: the column name a\x0Ab cannot be used: it holds the control character 0x0A'
    has out.txt "1 file written to names/, 0 unchanged, 3 tables failed"
    compile_all names 1
    printf 'CREATE TABLE `%s` (id INT);\n' "$gbk" >gbk.sql
    run 1 gbk.sql -o gbk
    has err.txt 'the table name cannot be used: the byte 0xBF at byte 1 is not UTF-8'
    [ ! -e gbk ] || fail "files written for a GBK name"
    printf 'CREATE TABLE t (id INT PRIMARY KEY, `` INT);\n' >empty.sql
    run 1 empty.sql -o empty
    has err.txt 'error: t: the column name cannot be used: it is empty'
    [ ! -e empty ] || fail "files written for an empty column name"
    # A bidirectional control in a comment is written as its code point.
    printf "CREATE TABLE t (id INT PRIMARY KEY COMMENT 'a\342\200\256b') COMMENT 'x\342\200\256y';\n" >bidi.sql
    run 0 bidi.sql -o bidi
    has bidi/t.c "/* aU+202Eb */"
    compile_all bidi 1
    # Names the staging directory could take.
    printf 'CREATE TABLE `.corvenda-x` (id INT);\n' >staging.sql
    run 1 staging.sql -o out
    has err.txt "the name begins with .corvenda-, which is kept for staging"
    ;;
fresh-root)
    # A root that does not exist yet is made whole: with the permissions of a
    # plain mkdir, without the folders that only failed tables needed, and
    # without a staging directory left beside it.
    printf '{"tables": [{"name": "good", "folder": "a", "columns": [{"name": "id", "type": 11, "is_key": true}]},
      {"name": "dup", "folder": "b/c", "columns": [{"name": "id", "type": 11, "is_key": true},
        {"name": "a_b", "type": 11}, {"name": "a__b", "type": 11}]}]}' >mixed.json
    umask 027
    mkdir plain
    run 1 mixed.json -o new/deep/out
    has out.txt "1 file written to new/deep/out/, 0 unchanged, 1 table failed"
    [ "$(stat -c %a new/deep/out)" = "$(stat -c %a plain)" ] || fail "the root has not the permissions of a plain mkdir"
    [ "$(cd new/deep/out && find . | sort | tr '\n' ' ')" = ". ./.corvenda.files ./a ./a/good.c " ] || fail "the new root holds more than good.c"
    [ "$(ls -A new/deep)" = out ] || fail "a staging directory is left beside the root"
    compile_all new/deep/out 1
    run 1 mixed.json -o partial --keep-partial
    has err.txt "dup: what was written is kept in partial/b/c/dup.c.partial"
    [ -s partial/b/c/dup.c.partial ] && [ -f partial/a/good.c ] || fail "--keep-partial into a new root"
    run 1 mixed.json dup -o failed
    [ -d failed ] && [ -z "$(ls -A failed)" ] || fail "no empty root when every table failed"
    # A run killed while it makes the root leaves only its staging directory
    # beside it, which the next run removes, whether it makes the root or
    # finds it made; a directory of the user's that is named alike is kept.
    mkdir .corvenda-mine
    echo mine >.corvenda-mine/file
    for next in missing made; do
        CORVENDA_TEST_KILL_AT=good "$gen" mixed.json -o killed -j 1 >out.txt 2>err.txt && fail "not killed"
        [ ! -e killed ] || fail "the killed run made the root"
        [ "$(find . -maxdepth 1 -name '.corvenda-*' | wc -l)" -eq 2 ] || fail "the killed run left no staging directory"
        if [ "$next" = made ]; then mkdir killed; fi
        run 1 mixed.json -o killed
        [ "$(find . -maxdepth 1 -name '.corvenda-*')" = ./.corvenda-mine ] ||
            fail "the staging directory of the killed run is left (root $next)"
        rm -rf killed
    done
    [ "$(cat .corvenda-mine/file)" = mine ] || fail "a directory of the user's was removed"
    ;;
cleanup)
    # The staging directory that a killed run left is removed by the next
    # run without following a link at any level, while a hostile user swaps
    # its directories for links to a victim's directory and back: every file
    # of the victim stays, in the root, beside a new root and in TMPDIR under
    # --check.  (Through paths looked up again, about 500 of the victim's 500
    # files went in every trial.)  Only directories that a run made and
    # marked go: a directory of the user's named like one stays in all three
    # places.
    cc -std=gnu99 -Wall -Wextra -Werror "$src/tests/host/swap-links.c" -o swap-links || fail "swap-links.c does not compile"
    mkdir -p victim/docs tmp root
    for i in $(seq 500); do echo "$i" >"victim/docs/f$i"; done
    for place in . root tmp; do
        mkdir "$place/.corvenda-notes"
        echo mine >"$place/.corvenda-notes/file"
    done
    # mode | where the killed run leaves its staging directory | arguments of both runs
    while IFS='|' read -r mode where args; do
        for trial in $(seq 10); do
            # shellcheck disable=SC2086
            TMPDIR=$work/tmp CORVENDA_TEST_KILL_AT=customers "$gen" "$src/examples/shop.sql" $args -j 1 \
                >out.txt 2>err.txt && fail "$mode: not killed"
            left=$(find "$where" -maxdepth 1 -name '.corvenda-*' ! -name .corvenda-notes)
            [ "$(echo "$left" | wc -w)" -eq 1 ] || fail "$mode: no staging directory left by the killed run"
            # Directories that hold what the victim's directory holds.
            for d in $(seq 0 7); do
                mkdir -p "$left/d$d/docs"
                (cd "$left/d$d/docs" && touch $(seq -f 'f%g' 500))
            done
            rm -f stop
            ./swap-links "$left" 8 "$work/victim" 20 stop &
            swapper=$!
            # shellcheck disable=SC2086
            TMPDIR=$work/tmp "$gen" "$src/examples/shop.sql" $args >out.txt 2>err.txt || [ $? -eq 1 ] ||
                { cat out.txt err.txt >&2; fail "$mode: the run after the killed one failed"; }
            : >stop
            wait "$swapper"
            kept=$(find victim/docs -type f | wc -l)
            [ "$kept" -eq 500 ] || fail "$mode, trial $trial: $((500 - kept)) of the victim's 500 files removed"
            # Once nothing is swapped any more, what the race left goes too.
            # shellcheck disable=SC2086
            TMPDIR=$work/tmp "$gen" "$src/examples/shop.sql" $args >out.txt 2>err.txt || [ $? -eq 1 ] ||
                { cat out.txt err.txt >&2; fail "$mode: a later run failed"; }
            [ ! -e "$left" ] || fail "$mode: the abandoned staging directory is still there"
            if [ "$mode" = beside ]; then rm -rf fresh; fi
        done
    done <<EOF
check|tmp|-o root --check
root|root|-o root
beside|.|-o fresh
EOF
    for place in . root tmp; do
        [ "$(cat "$place/.corvenda-notes/file")" = mine ] || fail "the user's $place/.corvenda-notes was removed"
    done
    ;;
concurrent)
    # Runs at once into one root interleave whole files, never bytes: every
    # file compiles and is the file of one run or the other, whether the
    # runs find the root or all set out to make it.
    for i in $(seq 20); do
        sed -e "s/CREATE TABLE /CREATE TABLE r${i}_/" -e "s/REFERENCES /REFERENCES r${i}_/" "$src/examples/shop.sql"
    done >big.sql
    sed 's/VARCHAR(255)/VARCHAR(99)/g' big.sql >big2.sql
    run 0 big.sql -o one
    run 0 big2.sql -o two
    for round in 1 2 3 4; do
        if [ $((round % 2)) -eq 1 ]; then rm -rf out; fi
        "$gen" big.sql -o out >a.txt 2>&1 & a=$!
        "$gen" big2.sql -o out >b.txt 2>&1 & b=$!
        "$gen" big.sql -o out -j 1 >c.txt 2>&1 & c=$!
        wait $a && wait $b && wait $c || { cat a.txt b.txt c.txt >&2; fail "a concurrent run failed"; }
        for f in one/*.c; do
            g=out/${f#one/}
            cmp -s "$f" "$g" || cmp -s "two/${f#one/}" "$g" || fail "$g is a mix of two runs"
        done
    done
    compile_all out 100
    # Runs that make the root at once, each with tables of its own: the
    # root holds the files of both.
    for round in 1 2 3; do
        rm -rf split
        "$gen" big.sql 'r?_*' -o split >d.txt 2>&1 & d=$!
        "$gen" big.sql 'r??_*' -o split >e.txt 2>&1 & e=$!
        wait $d && wait $e || { cat d.txt e.txt >&2; fail "a concurrent run failed"; }
        diff -r -x .corvenda.files one split >&2 || fail "a run that found the root made did not place its files"
    done
    [ -z "$(find . -name '.corvenda-*')" ] || fail "a staging directory is left"
    ;;
concurrent-extended)
    # Runs at once into one root each place their files as a whole: four
    # runs of the extended form of 300 tables, each with a column of its own
    # in every table, leave every table's header and source from one run,
    # and every source compiles with its header.
    for i in $(seq 60); do
        sed -e "s/CREATE TABLE /CREATE TABLE r${i}_/" -e "s/REFERENCES /REFERENCES r${i}_/" "$src/examples/shop.sql"
    done >base.sql
    for k in 1 2 3 4; do
        sed "s/^CREATE TABLE \([a-z0-9_]*\) (/&\n    run_$k INT,/" base.sql >"run$k.sql"
        run 0 --extended "run$k.sql" -o "ref$k"
    done
    run 0 --extended run1.sql -o out
    for round in 1 2 3; do
        pids=()
        for k in 1 2 3 4; do
            "$gen" --extended "run$k.sql" -o out -j $((k == 4 ? 1 : 4)) >"$k.txt" 2>&1 &
            pids+=($!)
        done
        for pid in "${pids[@]}"; do wait "$pid" || { cat ./?.txt >&2; fail "a concurrent run failed"; }; done
        mixed=0
        for h in ref1/*.h; do
            t=$(basename "$h" .h)
            from=0
            for k in 1 2 3 4; do
                if cmp -s "ref$k/$t.h" "out/$t.h" && cmp -s "ref$k/$t.c" "out/$t.c"; then from=$k; fi
            done
            [ "$from" -ne 0 ] || mixed=$((mixed + 1))
        done
        [ "$mixed" -eq 0 ] || fail "round $round: $mixed of 300 tables (and the runtime) have a header and a source of different runs"
    done
    mkdir objects
    [ "$(find out -name '*.c' | wc -l)" -eq 301 ] || fail "not 300 sources and the runtime"
    # shellcheck disable=SC2016,SC2046
    find "$work/out" -name '*.c' -print0 | (cd objects &&
        xargs -0 -n 30 -P 8 sh -c 'cc -std=c99 -Wall -Wextra -Werror $0 -c "$@"' "$(mariadb_config --cflags)") ||
        fail "a source does not compile with its header"
    [ -z "$(find . -name '.corvenda-*')" ] || fail "a staging directory is left"
    ;;
full-disk)
    # On a full file system a failed table keeps the last run's file and
    # leaves no partial one; the message says why.
    command -v unshare >/dev/null && unshare -rm true 2>/dev/null || { echo "skipped: no unshare"; exit 77; }
    mkdir disk
    unshare -rm sh -c '
        mount -t tmpfs -o size=64k tmpfs disk || exit 77
        "$1" "$2" -o disk/out -j 1 >out1.txt 2>err1.txt
        echo $? >status1.txt
        cp -a disk/out first
        printf "CREATE TABLE orders (id INT PRIMARY KEY, a_b INT, a__b INT);\n" >dup.sql
        "$1" "$2" -o disk/out -j 4 >out2.txt 2>err2.txt
        echo $? >status2.txt
        ls -a disk/out >listing.txt
        diff -r first disk/out >diff.txt
        echo $? >diffstatus.txt
        # No inode left for a file: the system says so.
        mount -t tmpfs -o size=1m,nr_inodes=5 tmpfs disk || exit 77
        "$1" "$2" -o disk/out -j 1 >out3.txt 2>err3.txt
        echo $? >status3.txt' sh "$gen" "$src/examples/shop.sql" || { [ $? -eq 77 ] && exit 77; fail "unshare"; }
    [ "$(cat status1.txt)" -eq 1 ] || fail "the run on the full disk did not fail"
    has err1.txt "No space left on device"
    has out1.txt "tables failed"
    # Whole files or none: each one left compiles, none is cut short.
    compile_all first "$(find first -name '*.c' | wc -l)"
    [ "$(find first -name '*.c' | wc -l)" -ge 1 ] || fail "no file fits"
    [ "$(cat diffstatus.txt)" -eq 0 ] || { cat diff.txt >&2; fail "the second run on the full disk changed a file"; }
    lacks listing.txt .corvenda-
    [ "$(cat status3.txt)" -eq 1 ] || fail "the run without inodes did not fail"
    has err3.txt "error: orders: cannot create disk/out/orders.c: No space left on device"
    # The plug-in's own warning names the file where it would go, not where
    # it was staged.
    has err3.txt "Message: Create disk/out/orders.c fail!"
    lacks err3.txt ".corvenda-"
    lacks err3.txt "orders: disk/out/orders.c was not generated completely"
    ;;
unwritable)
    # An output directory that cannot be written or made is named as the
    # user gave it, with the system's reason, and ends the run with the
    # status of a usage error before any table is generated; so does a
    # temporary directory that --check cannot stage in.
    command -v unshare >/dev/null && unshare -rm true 2>/dev/null || { echo "skipped: no unshare"; exit 77; }
    mkdir ro
    unshare -rm sh -c '
        mount -t tmpfs -o ro tmpfs ro || exit 77
        for out in ro ro/new ro/new/deep; do
            "$1" "$2" -o $out >>out.txt 2>>err.txt
            echo $? >>status.txt
        done
        TMPDIR=$PWD/ro "$1" "$2" --check -o checked >>out.txt 2>>err.txt
        echo $? >>status.txt' sh "$gen" "$src/examples/shop.sql" || { [ $? -eq 77 ] && exit 77; fail "unshare"; }
    [ "$(sort -u status.txt)" = 2 ] || { cat status.txt err.txt >&2; fail "not the exit status of a usage error"; }
    [ ! -s out.txt ] || { cat out.txt >&2; fail "a summary after an output directory that cannot be written"; }
    diff - err.txt <<EOF >&2 || fail "not the messages"
error: cannot write to the output directory ro/: Read-only file system
error: cannot create the output directory ro/new/: Read-only file system
error: cannot create the output directory ro/new/deep/: cannot create ro/new: Read-only file system
error: cannot write to the temporary directory $work/ro/: Read-only file system
EOF
    # A file where a directory of the path should be.
    echo 'not a directory' >file
    run 2 "$src/examples/shop.sql" -o file/out
    has err.txt "error: cannot create the output directory file/out/: cannot create file: exists and is not a directory"
    ;;
jobs)
    # Any number of workers: the same files, and the same lines in the same
    # order, as one after the other.
    many_tables 30 >many.sql
    for j in 1 2 8; do
        run 1 many.sql --folder f -o "j$j" -j "$j"
        mv out.txt "out$j.txt"
        mv err.txt "err$j.txt"
        { script -qec "'$gen' many.sql --folder f -o tty$j -j $j" /dev/null </dev/null || true; } | sed "s/tty$j/tty/" >"tty$j.txt"
    done
    for j in 2 8; do
        diff -r j1 "j$j" >&2 || fail "-j $j gives other files than -j 1"
        diff "err1.txt" "err$j.txt" >&2 || fail "-j $j gives other messages than -j 1"
        diff <(sed "s/j1/jN/" out1.txt) <(sed "s/j$j/jN/" "out$j.txt") >&2 || fail "-j $j gives another summary"
        diff tty1.txt "tty$j.txt" >&2 || fail "-j $j gives other progress lines than -j 1"
    done
    has tty1.txt "[1/158] m0_customers -> tty/f/m0_customers.c"
    has err1.txt "m3_blob: column p has the type blob"
    compile_all j8 150
    ;;
early)
    # A JSON model or a DDL file into a root that does not exist yet is
    # generated while it is read: the same files, messages, summary and
    # progress lines as when the root exists and the tables are generated
    # after the reading; a model that turns out faulty at its end leaves
    # nothing.
    many_tables 20 >many.sql
    run 0 many.sql --print-model
    sed '1s/^{/{"language": "English",/' out.txt >many.json
    # The last comment in an escape that only the full JSON parser reads:
    # the tables generated so far are dropped and the model is read again.
    sed '/"name": "m19_products"/ s/"comment": "What the shop sells"/&X/; s/sells"X/sells \\u00e9"/' many.json >escaped.json
    grep -q 'u00e9' escaped.json || fail "no escape in the model"
    # A table dropped after it was read: the tables read so far are dropped.
    { cat many.sql; echo "DROP TABLE m0_products;"; } >dropped.sql
    # A key added to a table after it was read (its file gets the update
    # function then): the tables read so far are dropped as well.
    { cat many.sql; echo "ALTER TABLE m0_audit_log ADD PRIMARY KEY (logged_at);"; } >altered.sql
    for model in many.json escaped.json many.sql dropped.sql altered.sql; do
        for j in 1 8; do
            # A folder name of more than a byte, so that ThreadSanitizer sees
            # its copies (scripts/test-tsan).
            options=("$model" --skip-unsupported --exclude 'm1?_*' --exclude none --folder shop_tables -j "$j")
            mkdir "usual-$model-$j"
            run 1 "${options[@]}" -o "usual-$model-$j"
            sed "s/usual-$model-$j/OUT/" out.txt >usual.out
            mv err.txt usual.err
            run 1 "${options[@]}" -o "early-$model-$j"
            sed "s/early-$model-$j/OUT/" out.txt >early.out
            diff -r "usual-$model-$j" "early-$model-$j" >&2 || fail "$model -j $j: other files"
            diff usual.err err.txt >&2 || fail "$model -j $j: other messages"
            diff usual.out early.out >&2 || fail "$model -j $j: another summary"
            rm -rf "early-$model-$j"
            { script -qec "'$gen' ${options[*]} -o early-$model-$j" /dev/null </dev/null || true; } |
                sed "s/early-$model-$j/OUT/" >early.tty
            rm -rf "usual-$model-$j"
            mkdir "usual-$model-$j"
            { script -qec "'$gen' ${options[*]} -o usual-$model-$j" /dev/null </dev/null || true; } |
                sed "s/usual-$model-$j/OUT/" >usual.tty
            diff usual.tty early.tty >&2 || fail "$model -j $j: other progress lines"
        done
    done
    has err.txt "--exclude none matches no table"
    has err.txt "m3_dup:"
    grep -q "update_M0AuditLog_ByKey" early-altered.sql-8/shop_tables/m0_audit_log.c || fail "the key added by ALTER TABLE is not seen"
    compile_all early-many-8 "$(find early-many-8 -name '*.c' | wc -l)"
    # Cut short at its end: the tables read first are generated at once (a
    # run killed at the first one dies before it finds the fault), yet the
    # run leaves no root and nothing beside it.
    head -c -20 many.json >cut.json
    { cat many.sql; echo "CREATE TABLE cut (id INT PRIMARY KEY,"; } >cut.sql
    for cut in cut.json cut.sql; do
        rm -rf cut
        run 2 "$cut" -o cut
        has err.txt "$cut:"
        [ ! -e cut ] && [ -z "$(find . -maxdepth 1 -name '.corvenda-*')" ] || fail "$cut left files"
        status=0
        CORVENDA_TEST_KILL_AT=m0_customers "$gen" "$cut" -o cut -j 1 >out.txt 2>err.txt || status=$?
        [ "$status" -eq 137 ] || fail "$cut: not killed while reading (exit status $status)"
        [ ! -e cut ] || fail "the killed run made the root"
        mkdir cut
        CORVENDA_TEST_KILL_AT=m0_customers run 2 "$cut" -o cut -j 1
        find . -maxdepth 1 -name '.corvenda-*' -exec rm -rf {} +
    done
    ;;
input-limits)
    # Inputs that are too large or no regular file are refused before they are read.
    run 2 "$src/examples/shop.sql" --max-input-size 1KiB -o out
    has err.txt "bytes, more than the 1024 of --max-input-size"
    # A sign or a number beyond 64 bits is no size, not a size without a limit.
    for size in -1 -5 99999999999999999999; do
        run 2 "$src/examples/shop.sql" --max-input-size "$size" -o out
        has err.txt "error: --max-input-size: $size is"
    done
    ln -s /dev/zero zero.sql
    run 2 zero.sql -o out
    has err.txt "error: zero.sql: cannot be read: is not a regular file"
    mkfifo fifo.json
    run 2 fifo.json -o out
    has err.txt "error: fifo.json: cannot be read: is not a regular file"
    [ ! -e out ] || fail "files written"
    run 0 "$src/examples/shop.sql" --max-input-size 1MiB -o out
    ;;
memory)
    # Inputs that cannot be a model or a query file take memory of the order
    # of their size, whatever they hold: the peak resident memory of a run stays below ten
    # times the input's 16 MiB (bench/run shows the figures).  Not under the
    # sanitizers, which have memory of their own.
    command -v python3 >/dev/null || { echo "skipped: no python3 (scripts/install-deps)"; exit 77; }
    if nm -D "$gen" 2>/dev/null | grep -q __asan_init || ldd "$gen" 2>/dev/null | grep -q -e libasan -e libtsan; then
        echo "skipped: a sanitizer build"
        exit 77
    fi
    size=$((16 << 20))
    python3 - "$size" <<'EOF'
import sys
size = int(sys.argv[1])
def write(name, head, unit):
    open(name, 'wb').write(head + (unit * (size // len(unit) + 1))[:size - len(head)])
write('brackets.json', b'', b'[')
write('lines.json', b'{"tables": [', b'\n')
write('columns.json', b'{"tables": [{"name": "t", "columns": [', b'{"name": "c", "type": 11}, ')
write('zeros.sql', b'', b'\0')
write('words.sql', b'', b'x ')
write('options.sql', b'CREATE TABLE t (a INT) ', b'x ')
write('attributes.sql', b'CREATE TABLE t (a INT ', b'NULL ')
# Query files (--queries) that cannot be one: zero bytes and brackets, which
# were held token by token, a list of markers, statements without a name,
# a literal the typing cannot type, statements of long lists.
head = b'-- name: Get :many\n'
write('q-zeros.sql', b'', b'\0')
write('q-brackets.sql', b'', b'(')
write('q-markers.sql', head + b'SELECT id FROM members WHERE id IN (?', b', ?')
write('q-unnamed.sql', b'', b'?;')
write('q-word.sql', head + b"SELECT 'x", b'x')
# Statements of 30,000 markers each, which were all held until the typing.
with open('q-lists.sql', 'wb') as out:
    for n in range(size // 90000 + 1):
        out.write(b'-- name: List%dx :many\nSELECT id FROM members WHERE id IN (?' % n + b', ?' * 30000 + b');\n')
EOF
    printf 'CREATE TABLE members (id INT PRIMARY KEY);\n' >members.sql
    for input in brackets.json lines.json columns.json zeros.sql words.sql options.sql attributes.sql q-zeros.sql \
        q-brackets.sql q-markers.sql q-unnamed.sql q-word.sql q-lists.sql; do
        args=("$input")
        case $input in q-*) args=(--extended members.sql --queries "$input") ;; esac
        # ru_maxrss is in KiB.
        peak=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$gen" "${args[@]}" -o out)
        [ "$peak" -lt $((10 * size / 1024)) ] || fail "$input: $peak KiB at the peak, for $((size / 1024)) KiB of input"
    done
    ;;
timeout)
    # A server that takes the connection and never answers ends the run
    # after --timeout seconds.
    command -v python3 >/dev/null || { echo "skipped: no python3 (scripts/install-deps)"; exit 77; }
    python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(1)
c, _ = s.accept()
time.sleep(30)' "$work/silent.sock" &
    listener=$!
    for _ in $(seq 50); do [ -S "$work/silent.sock" ] && break; sleep 0.1; done
    start=$(date +%s)
    run 2 --server -S "$work/silent.sock" -u u -pp -D d --timeout 2 -o out
    kill "$listener" 2>/dev/null || true
    [ $(( $(date +%s) - start )) -lt 20 ] || fail "--timeout was not kept"
    has err.txt "error: cannot connect to the server:"
    # --timeout bounds the connection as a whole: a server that sends its
    # greeting one byte every 2 seconds, each read answered in time, is
    # given up on after the 3 seconds.
    python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(1)
c, _ = s.accept()
greeting = b"\x4a\x00\x00\x00\x0a" + b"10.11.0-fake\x00" + bytes(60)
for b in greeting:
    c.send(bytes([b]))
    time.sleep(2)' "$work/dribble.sock" &
    listener=$!
    for _ in $(seq 50); do [ -S "$work/dribble.sock" ] && break; sleep 0.1; done
    start=$(date +%s%N)
    run 2 --server -S "$work/dribble.sock" -u u -pp -D d --timeout 3 -o out
    took=$((($(date +%s%N) - start) / 1000000))
    kill "$listener" 2>/dev/null || true
    [ "$took" -lt 6000 ] || fail "--timeout 3 held the connection for $took ms"
    has err.txt "error: cannot connect to the server: no connection within 3 seconds (--timeout)"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "ok: $case"
