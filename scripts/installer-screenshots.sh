#!/usr/bin/env bash
# Runs the real installer on a virtual X display into temporary folders, drives it with xdotool
# and saves screenshots of its pages into FOLDER: licence, bill-of-materials box, progress (the
# program stopped for a moment mid-install), registration, the question about a failed file, the
# failure page and the page for a user who may not install. It takes the installer and its runner
# from the release build of scripts/test.sh, or from another build where the environment names them:
#     scripts/installer-screenshots.sh FOLDER
#     VELARIX_INSTALLER=BUILD/installer/gui/velarix3-installer \
#     VELARIX_WITHOUT_ELEVATION_MARKS=BUILD/tests/support/without-elevation-marks \
#         scripts/installer-screenshots.sh FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${1:?usage: [VELARIX_INSTALLER=PROGRAM VELARIX_WITHOUT_ELEVATION_MARKS=PROGRAM] $0 FOLDER}")
installer=${VELARIX_INSTALLER:-$root/build/release/installer/gui/velarix3-installer}
# Runs a program without the marks of a start through sudo, pkexec, doas or su, with which root's
# programs ignore the folders below and install into the system's own.
unmarked=${VELARIX_WITHOUT_ELEVATION_MARKS:-$root/build/release/tests/support/without-elevation-marks}
for program in "$installer" "$unmarked"; do
  [ -x "$program" ] || { echo "$program is missing: run scripts/test.sh first, or set VELARIX_INSTALLER and VELARIX_WITHOUT_ELEVATION_MARKS to another build's programs" >&2; exit 1; }
done
mkdir -p "$folder"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$folder"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Points every folder the installer touches into a fresh temporary home.
use_home() {
  export HOME="$work/$1" QUILLMARK_OPT_DIR="$work/$1/opt" QUILLMARK_SYSTEM_DATA_DIR="$work/$1/share"
  export QUILLMARK_SYSTEM_CONFIG_DIR="$work/$1/etc" XDG_CONFIG_HOME="$work/$1/config" XDG_DATA_HOME="$work/$1/data"
  export XDG_RUNTIME_DIR="$work/$1/run" TMPDIR="$work/$1/tmp"
  mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# The longest the script waits for a window or for the installer to end.
limit=120

# Waits until a window of the given name (a whole-name pattern) shows; prints its id.
window_named() {
  timeout "$limit" xdotool search --sync --name "^$1\$" | head -1
}

# Starts the installer, without the marks, and waits for its window; sets pid and window.
start() {
  "$unmarked" "$installer" &
  pid=$!
  window=$(window_named "Quillmark Velarix 3 Installation")
  xdotool windowfocus --sync "$window"
  sleep 0.5
}

# A key for the installer's window, which takes the focus back from a closed box first.
key() {
  xdotool windowfocus --sync "$window" key "$1"
}

# Waits for the box of the given caption, takes the screenshot and closes the box with Return.
shot_box() {
  local box
  box=$(window_named "$1")
  shot "$2"
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq $((limit * 10))); do
    xdotool search --name "^$1\$" >/dev/null || return 0
    sleep 0.1
  done
  echo "the box \"$1\" did not close" >&2
  return 1
}

# True while the installer runs (an ended one that was not waited for yet is a zombie).
running() {
  local state
  state=$(ps -o stat= -p "$pid") || return 1
  [ "${state:0:1}" != Z ]
}

# Presses Return until the installer ends: a page that moves on only once the work before it is done
# (the registration offer after the install) may come later than the pause before its screenshot.
finish() {
  for _ in $(seq $((limit * 2))); do
    running || break
    key Return || true
    sleep 0.5
  done
  if running; then
    echo "the installer did not end" >&2
    kill "$pid"
    return 1
  fi
  wait "$pid"
}

shot() {
  sleep "${2:-0.5}"
  import -window root "$folder/$1.png"
}

# The licence box lies centred 17 pixels above the page's bottom, the page from x 128 to 600.
accept_licence() {
  xdotool mousemove --window "$window" 364 385 click 1
}

use_home run
start
shot licence
key alt+b
shot_box "Bill of Materials" bill-of-materials
accept_licence
key Return
sleep 0.01
kill -STOP "$pid"
shot progress 0.2
kill -CONT "$pid"
shot registration 2
finish

use_home failure
# A folder where the program file belongs makes that entry fail.
mkdir -p "$QUILLMARK_OPT_DIR/Quillmark/Velarix 3/quillmark-velarix3"
start
accept_licence
key Return
shot_box "Installation" question
shot failure 2
finish

use_home not-allowed
touch "$work/blocker"
export QUILLMARK_OPT_DIR="$work/blocker/opt"
start
shot not-allowed
finish
echo "screenshots in $folder"
