#!/usr/bin/env bash
# corvenda as other projects take it, one case per call:
#
#   package.sh SOURCE_DIR BUILD_DIR WORK_DIR CASE
#
#   install       cmake --install into a scratch prefix: the files, the
#                 installed corvenda-gen, the headers, the man page, and
#                 projects built on the installed CMake package
#   partial-install  cmake --install from a build of the plug-in alone:
#                 stops before it writes anything and says what to build
#   rebuild       corvenda_generate() after one comment of the schema
#                 changed, with Make and with Ninja: only the changed table's
#                 file is new and only its code compiled again
#   subdirectory  a project that adds corvenda with add_subdirectory
#   deb           cpack -G DEB: its files and dependencies, the unpacked
#                 corvenda-gen, install and remove with dpkg
#   shop-app      examples/shop-app built on the build tree's package and run
#                 on the test server (CORVENDA_SERVER_SOCKET,
#                 CORVENDA_MYSQL_CLIENT)
#   usage-facts   examples/usage-facts, the same way: what the README says of
#                 the generated functions, line for line (usage-facts.expected)
#
# The nested builds use CMAKE_GENERATOR and CC from the environment, and
# CORVENDA_C_FLAGS (the sanitizers of the build, say) for their C programs,
# which compile with warnings as errors here (the examples themselves do not
# ask for it: a user's newer compiler must not break them).
set -euo pipefail

src=$1
build=$2
work=$3/$4
case=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export SOURCE_DATE_EPOCH=1798761600
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
c_flags="-Werror ${CORVENDA_C_FLAGS:-}"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

# quiet LOG COMMAND...: runs the command with its output in LOG, shown when it fails.
quiet() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$* failed"; }
}

# configure SOURCE BINARY CMAKE_ARGS...: a nested project.
configure() {
    local from=$1 to=$2
    shift 2
    quiet "$to.configure.log" cmake -S "$from" -B "$to" -DCMAKE_C_FLAGS="$c_flags" "$@"
}

# A program on every table of a schema, generated without naming the tables.
write_all_tables_project() {
    local dir=$1
    mkdir -p "$dir"
    cp "$src/examples/shop.sql" "$dir/schema.sql"
    cat >"$dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(all_tables LANGUAGES C)
find_package(corvenda REQUIRED)
add_executable(all-tables main.c)
target_compile_options(all-tables PRIVATE -std=c99 -Wall -Wextra -Werror)
corvenda_generate(TARGET all-tables SCHEMA schema.sql OUTPUT_DIR db LANGUAGE Chinese)
EOF
    cat >"$dir/main.c" <<'EOF'
#include <stdio.h>
#include "customers.c"
#include "audit_log.c"
int main(void)
{
    printf("%d %d\n", (int)sizeof(ST_Customers), (int)sizeof(ST_AuditLog));
    return 0;
}
EOF
}

# run_example NAME DATABASE ARGS...: examples/NAME built on the build tree's
# package and run on DATABASE of the test server (CORVENDA_SERVER_SOCKET),
# which gets the tables of examples/shop.sql first; its output in out.txt,
# and nothing on standard error.  `client` is the server's client after it.
run_example() {
    local name=$1 db=$2 socket=${CORVENDA_SERVER_SOCKET:?}
    shift 2
    client=(${CORVENDA_MYSQL_CLIENT:?} --no-defaults -S "$socket" -u corvenda -pcorvenda-test)
    "${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db"
    "${client[@]}" "$db" <"$src/examples/shop.sql"
    configure "$src/examples/$name" app -Dcorvenda_DIR="$build"
    quiet build.log cmake --build app -j "$jobs"
    printf '[client]\nuser=corvenda\npassword=corvenda-test\nsocket=%s\n' "$socket" >my.cnf
    "app/$name" "$db" my.cnf "$@" >out.txt 2>err.txt || { cat out.txt err.txt >&2; fail "$name failed"; }
    [ ! -s err.txt ] || { cat err.txt >&2; fail "$name wrote to standard error"; }
}

case $case in
install)
    prefix=$work/prefix
    quiet install.log cmake --install "$build" --prefix "$prefix"
    # Exactly the installed layout: nothing of the build or of the tests.
    (cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >files.txt
    for f in bin/corvenda-gen lib/corvenda/libcorvenda.so include/corvenda/Plugin.h include/corvenda/IHost.h \
        include/corvenda/ITable.h include/corvenda/IColumn.h include/corvenda/IGenerate.h \
        include/corvenda/ColumnVisitor.h lib/cmake/corvenda/corvendaConfig.cmake \
        lib/cmake/corvenda/corvendaConfigVersion.cmake lib/cmake/corvenda/CorvendaGenerate.cmake \
        lib/cmake/corvenda/corvenda-targets.cmake share/doc/corvenda/README.md share/doc/corvenda/docs/benchmarks.md \
        share/man/man1/corvenda-gen.1; do
        grep -qx -- "$f" files.txt || { cat files.txt >&2; fail "$f not installed"; }
    done
    grep -vE '^(bin/corvenda-gen|lib/corvenda/libcorvenda\.so|include/corvenda/[A-Za-z]+\.h|lib/cmake/corvenda/[A-Za-z-]+\.cmake|share/doc/corvenda/README\.md|share/doc/corvenda/docs/[a-z]+\.md|share/man/man1/corvenda-gen\.1)$' \
        files.txt >stray.txt && { cat stray.txt >&2; fail "installed beyond the layout"; }

    # The installed program finds its plug-in in ../lib/corvenda/.
    "$prefix/bin/corvenda-gen" "$src/examples/shop.sql" -o gen >out.txt 2>err.txt ||
        { cat out.txt err.txt >&2; fail "the installed corvenda-gen failed"; }
    has out.txt "5 files written to gen/, 0 unchanged, 0 tables failed"
    compile_all gen 5
    # The interfaces, for other hosts.
    echo '#include <corvenda/Plugin.h>
struct Host : tavrin::IHost {
    std::string output_dir() override { return ""; }
    std::string language() override { return ""; }
    void report_error(const char*, const char*, const char*, int) override {}
};
int main() { Host h; return h.output_dir().size(); }' >host.cpp
    c++ -std=c++17 -Wall -Wextra -Werror -I"$prefix/include" host.cpp -o host || fail "a host does not build on the headers"
    # The man page.
    has "$prefix/share/man/man1/corvenda-gen.1" ".SH OPTIONS"
    has "$prefix/share/man/man1/corvenda-gen.1" "../lib/corvenda/"
    # Its FILES name the record that a run leaves (gen/, above), and it and
    # --help show the extended form and a query file.
    [ -f gen/.corvenda.files ] || fail "no record gen/.corvenda.files"
    has "$prefix/share/man/man1/corvenda-gen.1" ".I OUTPUT/.corvenda.files"
    has "$prefix/share/man/man1/corvenda-gen.1" '.B corvenda-gen \-\-extended shop.sql \-\-queries reports.sql \-o out/'
    has "$prefix/share/man/man1/corvenda-gen.1" 'lookups by the table'"'"'s indexes and foreign keys'
    "$prefix/bin/corvenda-gen" --help >help.txt
    has help.txt "  corvenda-gen --extended shop.sql --queries reports.sql -o out/"
    has help.txt "upsert, batches (_Many, _ByKeys)"

    # examples/shop-app on the installed package, Connector/C found through
    # mariadb_config (pkg-config turned off).
    configure "$src/examples/shop-app" app -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
    grep -q '^CORVENDA_MARIADB_CONFIG:FILEPATH=/' app/CMakeCache.txt || fail "mariadb_config not used"
    quiet app.build.log cmake --build app -j "$jobs"
    [ -f app/corvenda-generated/shop-app/customers.c ] && [ -f app/corvenda-generated/shop-app/orders.c ] ||
        fail "shop-app: files missing"
    [ "$(find app/corvenda-generated -name '*.c' | wc -l)" -eq 2 ] || fail "shop-app: more files than its TABLES"
    readelf -d app/shop-app | grep -q 'NEEDED.*libmariadb' || fail "shop-app is not linked with Connector/C"

    # Every table when none is named; built again when the schema,
    # corvenda-gen or the plug-in changes, and only then.
    write_all_tables_project all
    configure all all-build -DCMAKE_PREFIX_PATH="$prefix"
    quiet build1.log cmake --build all-build
    has build1.log "corvenda-gen: 5 C files of schema.sql in db/"
    compile_all all-build/db 5
    # The same files as corvenda-gen's own.
    quiet zh.log "$prefix/bin/corvenda-gen" all/schema.sql --language Chinese -o zh
    diff -r zh all-build/db >&2 || fail "corvenda_generate() wrote other files than corvenda-gen"
    all-build/all-tables >/dev/null || fail "the program on all tables does not run"
    quiet build2.log cmake --build all-build
    lacks build2.log "corvenda-gen:"
    printf 'CREATE TABLE added_later (id INT PRIMARY KEY, label VARCHAR(10));\n' >>all/schema.sql
    quiet build3.log cmake --build all-build
    has build3.log "corvenda-gen: 6 C files of schema.sql in db/"
    [ -f all-build/db/added_later.c ] || fail "a table added to the schema got no file"
    # Patterns and --exclude, as on corvenda-gen's command line.
    mkdir some
    cp all/schema.sql some/
    cat >some/CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(some_tables LANGUAGES C)
find_package(corvenda REQUIRED)
add_executable(some main.c)
corvenda_generate(TARGET some SCHEMA schema.sql TABLES "order*" "*_later" OPTIONS --exclude orders)
EOF
    printf '#include "order_items.c"\n#include "added_later.c"\nint main(void) { return 0; }\n' >some/main.c
    configure some some-build -DCMAKE_PREFIX_PATH="$prefix"
    quiet some.log cmake --build some-build
    [ "$(cd some-build/corvenda-generated/some && ls)" = "$(printf 'added_later.c\norder_items.c')" ] ||
        fail "patterns and --exclude: other files"
    # The extended form: headers to include, sources built with the target.
    mkdir ext
    cp all/schema.sql ext/
    cat >ext/CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(extended LANGUAGES C)
find_package(corvenda REQUIRED)
add_executable(ext main.c)
target_compile_options(ext PRIVATE -std=c99 -Wall -Wextra -Werror)
corvenda_generate(TARGET ext SCHEMA schema.sql TABLES customers orders OPTIONS --extended)
EOF
    printf '#include <stddef.h>\n#include "customers.h"\n#include "orders.h"\nint main(int argc, char **argv)\n{\n    (void)argv;\n    if (argc > 9) return insert_Customers(NULL, NULL, NULL, NULL) + insert_Orders(NULL, NULL, NULL, NULL);\n    return 0;\n}\n' >ext/main.c
    configure ext ext-build -DCMAKE_PREFIX_PATH="$prefix"
    quiet ext.log cmake --build ext-build
    has ext.log "corvenda-gen: 3 C files of schema.sql in corvenda-generated/ext/"
    [ "$(cd ext-build/corvenda-generated/ext && ls | tr '\n' ' ')" = "corvenda_runtime.c corvenda_runtime.h customers.c customers.h orders.c orders.h " ] ||
        fail "--extended: other files"
    ext-build/ext || fail "the program on the extended form does not run"
    # A query file, named relative to the calling list as the schema is: its
    # source is compiled with the target (the program links its function),
    # and an edit of it generates and builds again.
    mkdir -p queries/app queries/sql
    cp all/schema.sql queries/
    cat >queries/app/CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(queries LANGUAGES C)
find_package(corvenda REQUIRED)
add_executable(app main.c)
target_compile_options(app PRIVATE -std=c99 -Wall -Wextra -Werror)
corvenda_generate(TARGET app SCHEMA ../schema.sql TABLES customers QUERIES ../sql/counts.sql OPTIONS --extended)
EOF
    printf -- '-- name: CountCustomers :one\nSELECT COUNT(*) AS n FROM customers;\n' >queries/sql/counts.sql
    printf '#include <stddef.h>\n#include "counts.h"\nint main(int argc, char **argv)\n{\n    CountCustomersRow row;\n    (void)argv;\n    if (argc > 9) return CountCustomers(NULL, NULL, &row, NULL);\n    return 0;\n}\n' >queries/app/main.c
    configure queries/app queries-build -DCMAKE_PREFIX_PATH="$prefix"
    quiet queries.log cmake --build queries-build
    [ "$(cd queries-build/corvenda-generated/app && ls | tr '\n' ' ')" = "corvenda_runtime.c corvenda_runtime.h counts.c counts.h customers.c customers.h " ] ||
        fail "QUERIES: other files"
    queries-build/app || fail "the program with a query file does not run"
    sleep 1
    printf -- '\n-- name: CountOrders :one\nSELECT COUNT(*) AS n FROM orders;\n' >>queries/sql/counts.sql
    quiet queries.log cmake --build queries-build
    has queries-build/corvenda-generated/app/counts.h "CountOrders"
    for changed in lib/corvenda/libcorvenda.so bin/corvenda-gen; do
        sleep 1
        touch "$prefix/$changed"
        quiet build4.log cmake --build all-build
        has build4.log "corvenda-gen: 6 C files of schema.sql in db/"
    done
    ;;
partial-install)
    configure "$src" partial -DCORVENDA_BUILD_TESTS=OFF
    quiet partial.log cmake --build partial -j "$jobs" --target corvenda
    cmake --install partial --prefix "$work/prefix" >install.log 2>&1 && fail "installed from an incomplete build"
    has install.log "cannot install: not built yet"
    has install.log "$work/partial/corvenda-gen"
    has install.log "  cmake --build $work/partial"
    [ ! -e prefix ] || { find prefix >&2; fail "the failed install wrote into the prefix"; }
    ;;
rebuild)
    prefix=$work/prefix
    quiet install.log cmake --install "$build" --prefix "$prefix"
    mkdir project
    # Each table's code of the extended form compiled on its own; files of
    # the plug-in's form included by plain.c.
    cat >project/CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(rebuild LANGUAGES C)
find_package(corvenda REQUIRED)
add_executable(ext main.c)
corvenda_generate(TARGET ext SCHEMA schema.sql OPTIONS --extended)
add_executable(plain plain.c)
corvenda_generate(TARGET plain SCHEMA schema.sql TABLES customers orders)
EOF
    printf '#include "customers.h"\nint main(void) { return 0; }\n' >project/main.c
    printf '#include "customers.c"\n#include "orders.c"\nint main(void) { return 0; }\n' >project/plain.c
    # Changed comment (sed expression), the files made new by the rebuild
    # (written or compiled), and the number of them compiled.  customers is
    # the first table of the schema, products one further down.
    changes=("s/'Shown on the product page'/'Shown on the product pages'/|ext/products.c.o ext/products.c ext/products.h|1"
             "s/'Customer number'/'Number of the customer'/|ext/customers.c.o ext/main.c.o plain/plain.c.o ext/customers.c ext/customers.h plain/customers.c|3")
    generators=("Unix Makefiles")
    command -v ninja >/dev/null && generators+=(Ninja)
    for generator in "${generators[@]}"; do
        dir=build-${generator// /-}
        cp "$src/examples/shop.sql" project/schema.sql
        CMAKE_GENERATOR=$generator configure project "$dir" -DCMAKE_PREFIX_PATH="$prefix"
        quiet "$dir.log" cmake --build "$dir"
        for change in "${changes[@]}"; do
            IFS='|' read -r edit want compiled <<<"$change"
            touch before
            sleep 1
            sed -i "$edit" project/schema.sql
            quiet "$dir.log" cmake --build "$dir"
            has "$dir.log" "2 files written to $work/$dir/corvenda-generated/ext/, 10 unchanged, 0 tables failed"
            # Object files under CMakeFiles/<target>.dir/, generated files
            # under corvenda-generated/<target>/, each shown as <target>/<name>.
            new=$(cd "$dir" && find . -newer ../before -type f \( -name '*.[ch]' -o -name '*.o' \) |
                  sed -E 's|^\./CMakeFiles/([a-z]+)\.dir/(corvenda-generated/[a-z]+/)?|\1/|; s|^\./corvenda-generated/||' |
                  tr '\n' ' ')
            [ "$(tr ' ' '\n' <<<"$new" | sort)" = "$(tr ' ' '\n' <<<"$want " | sort)" ] ||
                fail "$generator: after $edit, new: $new; expected: $want"
            [ "$(grep -c 'Building C object' "$dir.log")" -eq "$compiled" ] ||
                { cat "$dir.log" >&2; fail "$generator: after $edit, other than $compiled files compiled"; }
            # Then nothing is left to do.
            quiet "$dir.again.log" cmake --build "$dir"
            lacks "$dir.again.log" "corvenda-gen:"
            lacks "$dir.again.log" "Building C object"
        done
    done
    ;;
subdirectory)
    mkdir probe
    cat >probe/CMakeLists.txt <<EOF
cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES C CXX)
add_subdirectory("$src" corvenda)
add_executable(probe main.c)
target_compile_options(probe PRIVATE -std=c99 -Wall -Wextra -Werror)
corvenda_generate(TARGET probe SCHEMA "$src/examples/shop.json" TABLES customers orders OPTIONS --folder shop)
EOF
    cat >probe/main.c <<'EOF'
#include <stdio.h>
#include "shop/customers.c"
#include "shop/orders.c"
int main(void)
{
    printf("%d %d\n", (int)sizeof(ST_Customers), (int)sizeof(ST_Orders));
    return 0;
}
EOF
    configure probe probe-build -DCMAKE_BUILD_TYPE=Debug
    # corvenda's own tests and install rules are not part of a project that adds it.
    [ ! -d probe-build/corvenda/tests ] || fail "corvenda's tests configured in a project that adds it"
    [ ! -f probe-build/CPackConfig.cmake ] || fail "corvenda's cpack set up in a project that adds it"
    quiet build.log cmake --build probe-build -j "$jobs"
    has build.log "corvenda-gen: 2 C files of shop.json in corvenda-generated/probe/"
    compile_all probe-build/corvenda-generated/probe/shop 2
    probe-build/probe >sizes.txt || fail "probe does not run"
    # Without TABLES, the files cannot be known before corvenda-gen is built.
    sed -i 's/ TABLES customers orders//' probe/CMakeLists.txt
    cmake -S probe -B probe-again >again.txt 2>&1 && fail "configured without TABLES"
    has again.txt "corvenda-gen is built in this build and cannot read"
    ;;
deb)
    quiet cpack.log cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg"
    debs=(pkg/corvenda_*.deb)
    [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single corvenda_*.deb: ${debs[*]}"
    deb=${debs[0]}
    [ "$(dpkg-deb -f "$deb" Package)" = corvenda ] || fail "package name"
    dpkg-deb -f "$deb" Depends >depends.txt
    for d in libmariadb3 libstdc++6 libc6; do has depends.txt "$d"; done
    dpkg-deb -c "$deb" | awk '{print $6}' | sort >contents.txt
    for f in ./usr/bin/corvenda-gen ./usr/lib/corvenda/libcorvenda.so ./usr/include/corvenda/Plugin.h \
        ./usr/lib/cmake/corvenda/corvendaConfig.cmake ./usr/lib/cmake/corvenda/CorvendaGenerate.cmake \
        ./usr/share/doc/corvenda/README.md ./usr/share/man/man1/corvenda-gen.1; do
        grep -qx -- "$f" contents.txt || { cat contents.txt >&2; fail "$f not in the package"; }
    done
    # Unpacked, it runs as installed.
    dpkg-deb -x "$deb" root
    root/usr/bin/corvenda-gen "$src/examples/shop.sql" -o gen >out.txt 2>err.txt ||
        { cat out.txt err.txt >&2; fail "the packaged corvenda-gen failed"; }
    compile_all gen 5
    # No maintainer scripts; installed and removed by dpkg in a scratch root
    # (its own database; the dependencies are not there), it leaves nothing
    # behind, not even its name in state rc.
    dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | sort | tr '\n' ' ' >control.txt
    [ "$(cat control.txt)" = "control md5sums " ] || fail "control archive: $(cat control.txt)"
    mkdir -p dpkg-root/var/lib/dpkg/info dpkg-root/var/lib/dpkg/updates
    touch dpkg-root/var/lib/dpkg/status
    dpkg=(dpkg --root="$work/dpkg-root" --force-not-root --force-script-chrootless --force-depends --log=/dev/null)
    state() { dpkg-query --admindir="$work/dpkg-root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' corvenda 2>/dev/null || true; }
    quiet dpkg-install.log "${dpkg[@]}" --install "$deb"
    [ "$(state)" = "ii " ] || fail "dpkg --install: state $(state)"
    [ -x dpkg-root/usr/bin/corvenda-gen ] || fail "dpkg --install: no corvenda-gen"
    quiet dpkg-remove.log "${dpkg[@]}" --remove corvenda
    [ -z "$(state)" ] || fail "dpkg --remove leaves corvenda in state $(state)"
    left=$(cd dpkg-root && find . -path ./var -prune -o ! -type d -print)
    [ -z "$left" ] || fail "dpkg --remove leaves $left"
    # apt-get takes it with its dependencies (a simulation: nothing is installed).
    if command -v apt-get >/dev/null; then
        quiet apt.log apt-get install --simulate "$work/$deb"
        has apt.log "Inst corvenda (0.1.0"
    fi
    ;;
shop-app)
    db=corvenda_shop_app
    run_example shop-app "$db"
    while IFS= read -r line; do has out.txt "$line"; done <<'EOF'
customer 1 inserted
order 1 inserted
customer 1: Ada Lovelace <ada+
, born 1815-12-10, 0 points
order 1 of customer 1: new, 2026-01-05 09:31:12.250, total 42.50, note "gift wrap"
order 1 is paid
page 1: orders 1 to 30 (42.50 ... 38.00)
page 2: orders 31 to 35 (39.00 ... 43.00)
35 orders of customer 1 in 2 pages
EOF
    # What the server holds afterwards.
    "${client[@]}" -N -B "$db" -e "SELECT id, status, total FROM orders WHERE id IN (1, 35) ORDER BY id;
        SELECT COUNT(*), MIN(customer_id), MAX(customer_id) FROM orders;
        SELECT id, full_name, birth_date, created_at FROM customers" >rows.txt
    printf '1\tpaid\t42.50\n35\tnew\t43.00\n35\t1\t1\n1\tAda Lovelace\t1815-12-10\t2026-01-05 09:30:00\n' >want.txt
    diff want.txt rows.txt >&2 || fail "the server holds other rows"
    ;;
usage-facts)
    # The database name shows in the server's messages: the one of
    # scripts/usage-facts.
    run_example usage-facts corvenda_usage_facts 100
    diff "$src/tests/package/usage-facts.expected" out.txt >&2 || fail "usage-facts tells other facts"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "ok: $case"
