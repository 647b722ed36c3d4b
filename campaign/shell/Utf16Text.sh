#!/bin/sh
# Utf16Text.sh <output> <file>...: the files joined, as UTF-16LE with its signature.
set -e
out="$1"
shift
printf '\377\376' > "$out.new"
cat "$@" | iconv -f UTF-8 -t UTF-16LE >> "$out.new"
mv "$out.new" "$out"
