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

fail() { echo "FAIL: $*" >&2; exit 1; }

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

has() { grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 lacks: $2"; }; }
lacks() { ! grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 has: $2"; }; }

compile_all() {
    local dir=$1 want=$2 n=0 f
    for f in $(find "$dir" -name '*.c' | sort); do
        cc -std=c99 -Wall -Wextra -Werror $(mariadb_config --cflags) -c "$f" -o "$work/check.o" ||
            fail "$f does not compile"
        n=$((n + 1))
    done
    [ "$n" -eq "$want" ] || fail "$n files in $dir, expected $want"
}

shop_tables="audit_log customers order_items orders products"
expect_shop_files() {
    local dir=$1 t
    for t in $shop_tables; do [ -f "$dir/$t.c" ] || fail "no $dir/$t.c"; done
    compile_all "$dir" 5
}

case $case in
main-job)
    CORVENDA_BUILD_DIR=${CORVENDA_BUILD_DIR:?} "$src/scripts/generate-example" "$work/generated" >out.txt 2>err.txt ||
        { cat out.txt err.txt >&2; fail "scripts/generate-example failed"; }
    has out.txt "5 files written to $work/generated/, 0 tables failed"
    expect_shop_files generated
    ;;
ddl | json)
    input=$src/examples/shop.sql
    [ "$case" = json ] && input=$src/examples/shop.json
    run 0 "$input" -o out
    has out.txt "5 files written to out/, 0 tables failed"
    [ ! -s err.txt ] || { cat err.txt >&2; fail "messages on standard error"; }
    expect_shop_files out
    # Both forms of the example describe the same tables: the same files.
    other=$src/examples/shop.json
    [ "$case" = json ] && other=$src/examples/shop.sql
    run 0 "$other" -o other
    diff -r out other >&2 || fail "$input and $other give different files"
    ;;
extended)
    # The extended form: a header and a source per table, every source
    # compiled on its own; no header without the option.
    run 0 --extended "$src/examples/shop.sql" -o ext
    has out.txt "5 files written to ext/, 0 tables failed"
    [ ! -s err.txt ] || { cat err.txt >&2; fail "messages on standard error"; }
    for t in $shop_tables; do [ -f "ext/$t.h" ] || fail "no ext/$t.h"; done
    compile_all ext 5
    run 0 "$src/examples/shop.sql" -o plain
    [ "$(find plain -name '*.h' | wc -l)" -eq 0 ] || fail "headers written without --extended"
    run 2 --extended --plugin libcorvenda.so "$src/examples/shop.sql" -o none
    has err.txt "error: --plugin excludes --extended"
    ;;
filter)
    run 0 "$src/examples/shop.sql" orders order_items --folder shop -o out
    has out.txt "2 files written to out/, 0 tables failed"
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
    run 0 "$src/examples/shop.sql" --exclude nothing_like_it -o out
    has err.txt "warning: $src/examples/shop.sql: --exclude nothing_like_it matches no table"
    has out.txt "5 files written to out/, 0 tables failed"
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
2||error: no INPUT given
2|--frobnicate shop.sql|error: The following argument was not expected: --frobnicate
2|blob.sql --outptu x|--outptu: did you mean --output?
2|blob.sql --exlcude=t --hsot h|--exlcude=t: did you mean --exclude?
2|blob.sql --exlcude=t --hsot h|--hsot: did you mean --host?
2|blob.sql --skip-unsuported|--skip-unsuported: did you mean --skip-unsupported?
2|blob.sql --language French|error: --language: French not in {English,Chinese}
2|blob.sql -u root|error: --user needs --server
2|--server|error: --server needs -D/--database
2|blob.sql --plugin /nonexistent/libcorvenda.so|error: cannot load the plug-in /nonexistent/libcorvenda.so:
2|blob.sql --plugin nothing.so|error: the plug-in nothing.so has no function registGenerate
2|blob.sql --charset ucs2|error: --charset: ucs2 is no character set of a connection; one of armscii8, ascii,
2|blob.sql --charset klingon|error: --charset: klingon is no character set of a connection
1|badcode.json|error: t: column a has the type of code 99, which has no C form; --skip-unsupported leaves such columns out
1|blob.sql|error: t: column p has the type blob (code 0), which has no C form; --skip-unsupported leaves such columns out
1|binary-key.sql|error: cat_link: column t of the primary key has the type varbinary(8) (code 0), which has no C form; a key column cannot be left out
1|binary-key.sql --skip-unsupported|error: cat_link: column t of the primary key has the type varbinary(8) (code 0), which has no C form; a key column cannot be left out
EOF
    run 2 --frobnicate shop.sql
    lacks err.txt "did you mean"
    # A column whose name is not plain ASCII has no member: told, not dropped
    # without a word.  The others are generated as usual.
    printf 'CREATE TABLE t (id INT PRIMARY KEY, `gr\xc3\xb6\xc3\x9fe` INT, name VARCHAR(10));\n' >non-ascii.sql
    run 0 non-ascii.sql -o non-ascii
    has err.txt "warning: t: column größe has a name that is not plain ASCII, which no C member can carry; left out"
    lacks non-ascii/t.c "größe"
    has non-ascii/t.c "char Name[41];"
    compile_all non-ascii 1
    # A key column cannot be left out: its table fails, without a file.
    printf 'CREATE TABLE t (`gr\xc3\xb6\xc3\x9fe` INT PRIMARY KEY, a INT);\nCREATE TABLE u (b INT);\n' >non-ascii-key.sql
    run 1 non-ascii-key.sql -o non-ascii-key
    has err.txt "error: t: key column größe has a name that is not plain ASCII, which no C member can carry"
    [ -f non-ascii-key/u.c ] && [ ! -e non-ascii-key/t.c ] || fail "wrong files after a non-ASCII key column"
    # A failed table writes nothing and stops no other table.
    run 1 blob.sql -o out
    has out.txt "1 file written to out/, 1 table failed"
    [ -f out/u.c ] && [ ! -e out/t.c ] || fail "wrong files after a failed table"
    run 0 blob.sql --skip-unsupported -o out
    has err.txt "warning: t: column p has the type blob (code 0), which has no C form; left out"
    lacks err.txt "insert_T will fail"
    has out.txt "2 files written to out/, 0 tables failed"
    compile_all out 2
    lacks out/t.c "p;"
    # A key column is never left out: the table fails whatever the option.
    rm -rf out
    run 1 binary-key.sql --skip-unsupported -o out
    has out.txt "0 files written to out/, 1 table failed"
    [ ! -e out ] || fail "files written for a table without its key"
    # A column left out that the server needs a value for makes the insert fail.
    printf 'CREATE TABLE order_note (id INT PRIMARY KEY, body BLOB NOT NULL, opt BLOB NOT NULL DEFAULT %s, pic BLOB);\n' "'x'" >not-null.sql
    run 0 not-null.sql --skip-unsupported -o out
    has err.txt "warning: order_note: column body has the type blob (code 0), which has no C form; left out, and as it is NOT NULL without a default, insert_OrderNote will fail on the server"
    grep -qxF "warning: order_note: column opt has the type blob (code 0), which has no C form; left out" err.txt ||
        { cat err.txt >&2; fail "no plain warning for opt"; }
    grep -qxF "warning: order_note: column pic has the type blob (code 0), which has no C form; left out" err.txt ||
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
    has out.txt "5 files written to live/, 0 tables failed"
    expect_shop_files live
    run 0 "$src/examples/shop.sql" -o ddl
    diff -r ddl live >&2 || fail "the live server and the DDL give different files"
    run 0 --server -S "$CORVENDA_SERVER_SOCKET" -u corvenda -pcorvenda-test -D "$db" orders -o one
    [ "$(find one -name '*.c')" = one/orders.c ] || fail "table filter with --server"
    ;;
server-wrong-password)
    run 2 --server -S "${CORVENDA_SERVER_SOCKET:?}" -u corvenda -pWrongPassword -D corvenda_test -o out
    has err.txt "error: cannot connect to the server: Access denied for user 'corvenda'"
    lacks err.txt WrongPassword
    [ ! -e out ] || fail "files written"
    ;;
server-defaults-file)
    printf '[client]\nuser=corvenda\npassword=corvenda-test\nsocket=%s\n' "${CORVENDA_SERVER_SOCKET:?}" >my.cnf
    run 0 --server --defaults-file my.cnf -D corvenda_test country -o out
    has out.txt "1 file written to out/, 0 tables failed"
    compile_all out 1
    # The [client] group of the usual option files, here ~/.my.cnf.
    mkdir home
    cp my.cnf home/.my.cnf
    HOME=$work/home run 0 --server -D corvenda_test country -o home-out
    compile_all home-out 1
    # Options on the command line win over the file.
    run 2 --server --defaults-file my.cnf -u nobody -D corvenda_test -o bad
    has err.txt "Access denied for user 'nobody'"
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
    has out.txt "1 file written to out/, 0 tables failed"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "ok: $case"
