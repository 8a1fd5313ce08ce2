# The checks of the test scripts (tests/host/cli.sh, tests/package/package.sh),
# sourced by them.  Messages go to standard error; a failed check ends the
# script.

fail() { echo "FAIL: $*" >&2; exit 1; }
# has FILE TEXT, lacks FILE TEXT: FILE holds TEXT, or does not; the file is
# shown when not.
has() { grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 lacks: $2"; }; }
lacks() { ! grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 has: $2"; }; }

# compile_all DIR COUNT: every *.c below DIR compiles as C99 with warnings as
# errors against Connector/C, DIR on the include path (where the extended
# form's runtime header is), and there are COUNT of them.
compile_all() {
    local dir=$1 want=$2 n=0 f
    for f in $(find "$dir" -name '*.c' | sort); do
        cc -std=c99 -Wall -Wextra -Werror -I"$dir" $(mariadb_config --cflags) -c "$f" -o "$work/check.o" ||
            fail "$f does not compile"
        n=$((n + 1))
    done
    [ "$n" -eq "$want" ] || fail "$n files in $dir, expected $want"
}
