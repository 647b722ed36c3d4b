#!/usr/bin/env bash
# A program with French and English texts holds the same ids in both tables,
# each once: a missing English line would show the French text, a doubled id
# one text or the other depending on the order of the file.
#   check-string-tables.sh <checkout>
set -uo pipefail
root="$1"
status=0
ids() { grep -vE '^(#|$)' "$1" | tr -d '\r' | cut -f1; }
for fr in "$root"/resources/*/strings.fr.txt; do
  dir="$(dirname "$fr")"
  en="$dir/strings.en.txt"
  name="$(basename "$dir")"
  [ -f "$en" ] || continue
  for table in "$fr" "$en"; do
    doubled="$(ids "$table" | sort | uniq -d | tr '\n' ' ')"
    [ -z "$doubled" ] || { echo "$name/$(basename "$table") has ids twice: $doubled"; status=1; }
  done
  only_fr="$(comm -23 <(ids "$fr" | sort -u) <(ids "$en" | sort -u) | tr '\n' ' ')"
  only_en="$(comm -13 <(ids "$fr" | sort -u) <(ids "$en" | sort -u) | tr '\n' ' ')"
  [ -z "$only_fr" ] || { echo "$name: only in French: $only_fr"; status=1; }
  [ -z "$only_en" ] || { echo "$name: only in English: $only_en"; status=1; }
done
exit $status
