#!/usr/bin/env bash
# Checks that a Windows program or DLL needs no DLL beyond those every
# Windows has (no libstdc++-6.dll, libgcc_s_*.dll, libwinpthread-1.dll).
#
#   check-imports.sh OBJDUMP FILE...
set -euo pipefail
objdump=$1
shift
allowed='^(kernel32|user32|msvcrt|advapi32|shell32|ole32|ws2_32)\.dll$'
status=0
for file in "$@"; do
    imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
    others=$(printf '%s\n' "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$allowed" || true)
    if [ -n "$others" ]; then
        echo "check-imports: $file needs $(echo $others)" >&2
        status=1
    else
        echo "check-imports: $file needs only $(echo $imports)"
    fi
done
exit "$status"
