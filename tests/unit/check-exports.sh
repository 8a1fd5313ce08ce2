#!/bin/sh
# The plug-in must export registGenerate and nothing else of ours.
#
#   check-exports.sh <nm> <library>
set -eu
nm=$1 library=$2

exported=$("$nm" -D --defined-only "$library" | awk '{ print $NF }' | sort)
if [ "$exported" != "registGenerate" ]; then
    echo "$library exports more than registGenerate:" >&2
    echo "$exported" >&2
    exit 1
fi
"$nm" -D --defined-only "$library" | grep -q ' T registGenerate$'
