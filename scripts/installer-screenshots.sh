#!/usr/bin/env bash
# Runs the real installer on a virtual X display into temporary folders, drives it with xdotool
# and saves screenshots of its pages into FOLDER: licence, bill-of-materials box, progress (the
# program stopped for a moment mid-install), registration, the question about a failed file, the
# failure page and the page for a user who may not install. Run it after the release build of
# scripts/test.sh:
#     scripts/installer-screenshots.sh FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${1:?usage: $0 FOLDER}")
installer="$root/build/release/installer/gui/velarix3-installer"
# Runs a program without the marks of a start through sudo, pkexec, doas or su, with which root's
# programs ignore the folders below and install into the system's own.
unmarked="$root/build/release/tests/support/without-elevation-marks"
for program in "$installer" "$unmarked"; do
  [ -x "$program" ] || { echo "$program is missing: run scripts/test.sh first" >&2; exit 1; }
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

# Starts the installer, without the marks, and waits for its window; sets pid and window.
start() {
  "$unmarked" "$installer" &
  pid=$!
  window=$(xdotool search --sync --name "Quillmark Velarix 3 Installation" | head -1)
  xdotool windowfocus --sync "$window"
  sleep 0.5
}

# A key for the installer's window, which takes the focus back from a closed box first.
key() {
  xdotool windowfocus --sync "$window" key "$1"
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
shot bill-of-materials
xdotool key Return
accept_licence
key Return
sleep 0.01
kill -STOP "$pid"
shot progress 0.2
kill -CONT "$pid"
shot registration 2
key Return
wait "$pid"

use_home failure
# A folder where the program file belongs makes that entry fail.
mkdir -p "$QUILLMARK_OPT_DIR/Quillmark/Velarix 3/quillmark-velarix3"
start
accept_licence
key Return
shot question 2
xdotool key Return
shot failure 2
key Return
wait "$pid"

use_home not-allowed
touch "$work/blocker"
export QUILLMARK_OPT_DIR="$work/blocker/opt"
start
shot not-allowed
key Return
wait "$pid"
echo "screenshots in $folder"
