#!/usr/bin/env bash
# Each top folder of the checkout opens with a README.md that names every
# folder inside it (as `name` or name/), so a newcomer finds what each holds.
#   check-folder-readmes.sh <checkout>
set -uo pipefail
root="$1"
status=0
for top in "$root"/*/; do
  top="${top%/}"
  name="$(basename "$top")"
  case "$name" in build* | .*) continue ;; esac
  [ -d "$top" ] || continue
  if [ ! -f "$top/README.md" ]; then
    echo "$name/ has no README.md"
    status=1
    continue
  fi
  while IFS= read -r sub; do
    grep -qE "\`$sub/?\`|(^|[^[:alnum:]_.])$sub/" "$top/README.md" || { echo "$name/README.md does not name $sub/"; status=1; }
  done < <(find "$top" -mindepth 1 -maxdepth 1 -type d ! -name tests ! -name '.*' -printf '%f\n' | sort)
done
exit $status
