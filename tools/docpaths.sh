#!/bin/sh
# Checks that every repository path a page names in backticks exists.
#   tools/docpaths.sh <page.md> [repository root, default: the page's folder]
set -u
page=$1
root=${2:-$(dirname "$page")}
missing=0
# Backticked words with a slash or a file extension; "<folder>/..." and "*/..." are patterns.
for path in $(grep -o '`[^` ]*`' "$page" | tr -d '`' | grep -E '/|\.(cpp|h|md|sh|txt|py)$' \
        | grep -v -E '[<>*]|^https?:|=' | sort -u); do
    if [ ! -e "$root/$path" ]; then
        echo "$page names $path, which does not exist" >&2
        missing=1
    fi
done
exit $missing
