#!/usr/bin/env bash
# The install as a player gets it: `cmake --install` into a temporary prefix
# puts every file where the desktop looks for it, the menu entry is valid,
# the installed program answers --help and --version without a display, and,
# started for the first time with an empty home folder, it writes its
# kelda.ini in the XDG config folder and nothing beside itself.
#
#   check_install.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build="$1"
source="$2"
version="$3"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelda-install.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/kelda share/kelda/kelda.ini share/kelda/docs/kelda.html share/applications/kelda.desktop \
            share/icons/hicolor/scalable/apps/kelda.svg share/icons/hicolor/48x48/apps/kelda.png \
            share/icons/hicolor/128x128/apps/kelda.png share/doc/kelda/examples/trigger.txt; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/kelda" ] || fail "bin/kelda cannot be run"
[ "$(ls -A "$prefix/bin")" = kelda ] || fail "bin/ holds more than the program: $(ls -A "$prefix/bin")"
cmp -s "$source/config/kelda.ini" "$prefix/share/kelda/kelda.ini" || fail "the shipped kelda.ini differs"
complaints="$(desktop-file-validate "$prefix/share/applications/kelda.desktop" 2>&1)" || true
[ -z "$complaints" ] || fail "desktop-file-validate: $complaints"

# Without any display: the options answer, and touch nothing.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME QT_QPA_PLATFORM=xcb
            HOME="$work/asked")
mkdir "$work/asked"
answer="$("${no_display[@]}" "$prefix/bin/kelda" --version)" || fail "--version failed"
[ "$answer" = "kelda $version" ] || fail "--version said: $answer"
answer="$("${no_display[@]}" "$prefix/bin/kelda" --help)" || fail "--help failed"
[[ "$answer" == "Usage: kelda [SERVER]"* ]] || fail "--help said: $answer"
[[ "$answer" == *"Settings: $work/asked/.config/kelda/kelda.ini"* ]] || fail "--help names no settings file: $answer"
[ -z "$(ls -A "$work/asked")" ] || fail "--help made files: $(find "$work/asked")"

# A first start: HOME empty, then the XDG folders named. The program runs
# offscreen until it has read its settings (it writes its editor's name
# there), and then ends as a desktop logging out ends it.
installed="$(cd "$prefix" && find . -printf '%p %s\n' | sort)"
first_start() {
  local ini="$1"
  shift
  mkdir -p "$work/started"
  (cd "$work/started" && exec env "$@" QT_QPA_PLATFORM=offscreen "$prefix/bin/kelda") >"$work/kelda.log" 2>&1 &
  program_pid=$!
  for _ in $(seq 1 300); do
    if [ -f "$ini" ] && grep -q '^EditorPath=' "$ini"; then break; fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended at its first start: $(cat "$work/kelda.log")"
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  grep -q '^EditorPath=' "$ini" 2>/dev/null || fail "no kelda.ini read at $ini: $(cat "$work/kelda.log")"
  # Start-up adds keys to the copy; every line of the shipped default is kept.
  [ -z "$(diff "$source/config/kelda.ini" "$ini" | grep '^<' || true)" ] || fail "$ini is not the shipped default"
  [ "$(stat -c %a "$(dirname "$ini")")" = 700 ] || fail "the settings folder is open to others"
  [ -z "$(ls -A "$work/started")" ] || fail "files in the folder it was started in: $(ls -A "$work/started")"
  [ "$(cd "$prefix" && find . -printf '%p %s\n' | sort)" = "$installed" ] || fail "the program wrote into its prefix"
}

mkdir "$work/home"
first_start "$work/home/.config/kelda/kelda.ini" -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home"
[ -d "$work/home/.local/share/kelda" ] || fail "no data folder under ~/.local/share"

mkdir "$work/home2"
first_start "$work/xdg/config/kelda/kelda.ini" HOME="$work/home2" XDG_CONFIG_HOME="$work/xdg/config" \
            XDG_DATA_HOME="$work/xdg/data"
[ -d "$work/xdg/data/kelda" ] || fail "no data folder under \$XDG_DATA_HOME"
[ ! -e "$work/home2/.config/kelda" ] || fail "settings under ~/.config although XDG_CONFIG_HOME was set"

echo "install checked in $prefix"
