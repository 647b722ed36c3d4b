#!/usr/bin/env bash
# Installs the built suite into a fresh prefix and checks it as a desktop
# meets it: a command per program in bin/ reaching the program beside the
# others, the companion engine and sample beside them, and the desktop's own
# databases naming the right program for each file type of the suite.
#   check-install.sh <build folder>
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

programs=(Duvodi Tide NuvraEntry NuvraTools Zizuzoz Zuzevi Postrel_FR)
for program in "${programs[@]}"; do
  link="$prefix/bin/$program"
  [ -L "$link" ] || fail "bin/$program is not a link"
  real="$(readlink -f "$link")"
  [ "$real" = "$prefix/lib/nuvra/$program" ] || fail "bin/$program leads to $real"
  [ -x "$real" ] || fail "lib/nuvra/$program is not a program"
done
[ -f "$prefix/lib/nuvra/Zelphi/app/zelphi.js" ] || fail "the companion engine is not beside Duvodi"
[ -f "$prefix/share/nuvra/samples/cafe.qes" ] || fail "the sample survey is not installed"

for program in "${programs[@]}"; do
  out="$(ldd "$prefix/lib/nuvra/$program" 2>&1 | grep 'not found' || true)"
  [ -z "$out" ] || fail "$program lacks libraries: $out"
done

# The desktop's databases, built for the installed tree alone.
share="$prefix/share"
update-mime-database "$share/mime" >/dev/null
update-desktop-database "$share/applications" >/dev/null
for entry in "$share"/applications/*.desktop; do
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  program="${exec_line%% *}"
  [ -x "$prefix/bin/$program" ] || fail "$(basename "$entry") starts '$program', which bin/ lacks"
done
# The desktop's lookups see the installed tree alone (the programs below
# keep the system's folders: GTK needs its own).
desktop() {
  XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$share" XDG_CONFIG_HOME="$work/config" \
    XDG_CURRENT_DESKTOP="" DE=generic "$@"
}
declare -A expected=(
  [application/x-nuvra-questionnaire]=nuvra-duvodi.desktop
  [application/x-nuvra-exchange]=nuvra-duvodi.desktop
  [application/x-nuvra-campaign]=nuvra-tide.desktop
  [application/x-nuvra-portfolio]=nuvra-zizuzoz.desktop
  [application/x-nuvra-mail]=nuvra-postrel.desktop)
for type in "${!expected[@]}"; do
  got="$(desktop xdg-mime query default "$type")"
  [ "$got" = "${expected[$type]}" ] || fail "$type opens with '$got', not ${expected[$type]}"
done
# Each extension maps to its type in the installed MIME database.
declare -A globs=([qes]=questionnaire [qex]=exchange [vad]=campaign [dos]=portfolio)
for ext in "${!globs[@]}"; do
  grep -q ":application/x-nuvra-${globs[$ext]}:\*\.$ext$" "$share/mime/globs2" ||
    fail ".$ext has no type of the suite"
done
grep -q 'application/x-nuvra-mail' "$share/mime/magic" 2>/dev/null ||
  grep -aq 'x-nuvra-mail' "$share/mime/magic" || fail "mail documents are not told apart by their header"
# Each program starts from its desktop entry's command line (the sample
# given where the entry takes a file) and is still running a few seconds on.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
grep -q . "$work/display" || fail "no test display"
export DISPLAY=":$(head -n1 "$work/display")" NUV_PROFILE_DIR="$work/profile"
mkdir -p "$NUV_PROFILE_DIR"
for entry in "$share"/applications/*.desktop; do
  command_line="$(sed -n 's/^Exec=//p' "$entry")"
  file=""
  grep -q '^MimeType=.*questionnaire' "$entry" && file="$prefix/share/nuvra/samples/cafe.qes"
  read -r -a words <<<"${command_line//%f/$file}"
  (cd "$work" && exec "$prefix/bin/${words[0]}" "${words[@]:1}" >/dev/null 2>&1) &
  pid=$!
  sleep 4
  kill -0 "$pid" 2>/dev/null || fail "$(basename "$entry"): '$command_line' ended at once"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
echo "install check: ok"
