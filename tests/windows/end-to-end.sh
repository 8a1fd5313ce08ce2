#!/usr/bin/env bash
# corvenda-gen.exe with corvenda.dll under wine, on the example schema,
# against the native corvenda-gen with the plug-in for Linux: for the same
# input and SOURCE_DATE_EPOCH the Windows files must have CR LF line ends
# and be byte for byte the Linux files otherwise.  The Windows output goes
# to drive paths with backslashes ("C:\...\"), forward slashes, and a folder
# with both separators.
#
#   end-to-end.sh WINE_RUN PREFIX WINDOWS_GEN NATIVE_GEN SCHEMA WORK_DIR
#
# Exit status 77 (skipped) when NATIVE_GEN has not been built.
set -euo pipefail

if [ "$#" -ne 6 ]; then
    echo "usage: end-to-end.sh WINE_RUN PREFIX WINDOWS_GEN NATIVE_GEN SCHEMA WORK_DIR" >&2
    exit 2
fi
wine_run=$1 prefix=$2 windows_gen=$3 native_gen=$4 schema=$5 work=$6

if [ ! -x "$native_gen" ]; then
    echo "skipped: no native corvenda-gen at $native_gen (build the native tree first)"
    exit 77
fi

export SOURCE_DATE_EPOCH=1798761600
# Windows output lands under C:\corvenda-e2e of the wine prefix.
drive_c=$prefix/drive_c
rm -rf "$work" "$drive_c/corvenda-e2e"
mkdir -p "$work"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Every file of the Linux tree must be in the Windows tree, with CR LF line
# ends there and the same bytes otherwise, and nothing else.
compare() {
    local what=$1 linux=$2 windows=$3
    local linux_files windows_files before=$failures
    linux_files=$(cd "$linux" && find . -type f | sort)
    windows_files=$(cd "$windows" && find . -type f | sort)
    if [ -z "$linux_files" ]; then
        fail "$what: the Linux run wrote nothing"
        return
    fi
    if [ "$linux_files" != "$windows_files" ]; then
        fail "$what: the runs wrote different files"
        diff <(echo "$linux_files") <(echo "$windows_files") >&2 || true
        return
    fi
    local f lines crlf cr
    while IFS= read -r f; do
        lines=$(wc -l <"$windows/$f")
        crlf=$(grep -c $'\r$' "$windows/$f" || true)
        cr=$(tr -cd '\r' <"$windows/$f" | wc -c)
        if [ "$lines" -eq 0 ] || [ "$crlf" -ne "$lines" ] || [ "$cr" -ne "$lines" ] ||
           [ "$(tail -c 2 "$windows/$f" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
            fail "$what: $f: $lines lines, $crlf ending in CR LF, $cr CR bytes"
            continue
        fi
        if ! sed 's/\r$//' "$windows/$f" | cmp -s - "$linux/$f"; then
            fail "$what: $f differs from the Linux output beyond its line ends"
            sed 's/\r$//' "$windows/$f" | diff "$linux/$f" - | head -20 >&2 || true
        fi
    done <<<"$linux_files"
    [ "$failures" -eq "$before" ] && echo "ok: $what: $(echo "$linux_files" | wc -l) files, CR LF, same text"
    return 0
}

# run_case WHAT WINDOWS_OUTPUT WINDOWS_ROOT_UNDER_DRIVE_C [ARGUMENTS...]
run_case() {
    local what=$1 windows_output=$2 windows_root=$3
    shift 3
    local linux=$work/$what
    if ! "$native_gen" "$schema" -o "$linux/" "$@" >"$work/$what.linux.log" 2>&1; then
        fail "$what: native corvenda-gen failed"
        cat "$work/$what.linux.log" >&2
        return
    fi
    if ! "$wine_run" "$prefix" "$windows_gen" "$schema" -o "$windows_output" "$@" >"$work/$what.windows.log" 2>&1; then
        fail "$what: corvenda-gen.exe failed"
        cat "$work/$what.windows.log" >&2
        return
    fi
    compare "$what" "$linux" "$drive_c/$windows_root"
}

run_case english 'C:\corvenda-e2e\english\' corvenda-e2e/english
run_case chinese 'C:\corvenda-e2e\chinese\' corvenda-e2e/chinese --language Chinese
# Comments in Chinese go to the plug-in in GB18030 (code page 54936 there,
# iconv here), the characters it would take apart as their code points.
printf "CREATE TABLE kunde (id INT PRIMARY KEY COMMENT '客户编号, 販賣') COMMENT '客户表 淺';\n" >"$work/zh.sql"
schema_of_all=$schema
schema=$work/zh.sql
run_case chinese-comments 'C:\corvenda-e2e\zh\' corvenda-e2e/zh --language Chinese
schema=$schema_of_all
run_case forward-slashes 'C:/corvenda-e2e/forward/' corvenda-e2e/forward
# No separator after the root: the host puts one there.  The folder mixes
# both separators; on Linux the backslash is a separator too.
run_case mixed-folder 'C:\corvenda-e2e\mixed' corvenda-e2e/mixed --folder 'db1/sub\inner'

if [ ! -d "$drive_c/corvenda-e2e/mixed/db1/sub/inner" ]; then
    fail "mixed-folder: no directory C:\\corvenda-e2e\\mixed\\db1\\sub\\inner"
fi

# A second run leaves every file as it is; a file changed by hand is put back
# with MoveFileExA over it.
windows_run() { "$wine_run" "$prefix" "$windows_gen" "$@" >"$work/run.log" 2>&1; }
if ! windows_run "$schema" -o 'C:\corvenda-e2e\english\' ||
   ! grep -q "0 files written to .*, 5 unchanged, 0 tables failed" "$work/run.log"; then
    fail "second run: not every file unchanged"
    cat "$work/run.log" >&2
fi
echo "edited" >>"$drive_c/corvenda-e2e/english/orders.c"
if ! windows_run "$schema" -o 'C:\corvenda-e2e\english\' ||
   ! grep -q "1 file written to .*, 4 unchanged, 0 tables failed" "$work/run.log"; then
    fail "third run: the edited file was not replaced"
    cat "$work/run.log" >&2
fi
compare english-again "$work/english" "$drive_c/corvenda-e2e/english"
if ls -a "$drive_c/corvenda-e2e/english" | grep -q '^\.corvenda-'; then fail "a staging directory is left"; fi

# A staging directory that a killed run left, with folders in it, goes with
# the next run; a directory of the user's that is named like one stays.  (A
# killed run is made by hand here: wine kills no run at a table.)
english=$drive_c/corvenda-e2e/english
mkdir -p "$english/.corvenda-left/db1/inner" "$english/.corvenda-notes"
printf 'corvenda-gen staging directory, removed by a later run once no run holds it\n' \
    >"$english/.corvenda-left/.corvenda-staging"
echo left >"$english/.corvenda-left/db1/inner/t.c"
echo mine >"$english/.corvenda-notes/notes.txt"
windows_run "$schema" -o 'C:\corvenda-e2e\english\' || { fail "the run after a killed one failed"; cat "$work/run.log" >&2; }
[ ! -e "$english/.corvenda-left" ] || fail "the staging directory a killed run left is still there"
[ "$(cat "$english/.corvenda-notes/notes.txt" 2>/dev/null)" = mine ] || fail "a directory of the user's was removed"

# Device names are refused before generating; names that differ only in
# case are one file.
printf '{"tables": [{"name": "nul", "columns": [{"name": "id", "type": 11, "is_key": true}]},
  {"name": "ok", "columns": [{"name": "id", "type": 11, "is_key": true}]}]}' >"$work/device.json"
windows_run "$work/device.json" -o 'C:\corvenda-e2e\device\' && fail "device name: exit status 0"
grep -q "error: nul: the name nul is a device name on Windows" "$work/run.log" ||
    { fail "device name: no reason given"; cat "$work/run.log" >&2; }
[ -f "$drive_c/corvenda-e2e/device/ok.c" ] || fail "device name: the other table was not written"
printf '{"tables": [{"name": "Orders", "columns": [{"name": "id", "type": 11, "is_key": true}]},
  {"name": "orders", "columns": [{"name": "id", "type": 11, "is_key": true}]}]}' >"$work/case.json"
status=0
windows_run "$work/case.json" -o 'C:\corvenda-e2e\case\' || status=$?
[ "$status" -eq 2 ] && grep -q "would both be written to" "$work/run.log" ||
    { fail "names differing in case: exit status $status"; cat "$work/run.log" >&2; }
[ ! -e "$drive_c/corvenda-e2e/case" ] || fail "names differing in case: files written"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "end-to-end: all cases passed"
