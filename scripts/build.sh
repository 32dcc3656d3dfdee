#!/usr/bin/env bash
# Configures and builds into build/<name> with the given CMake options; BUILD_TARGET limits the
# build to the targets it names, separated by blanks. The configure step runs only for a new build
# or options other than those of the last one; otherwise ninja runs CMake again itself when a
# CMakeLists.txt or a folder whose files a target gathers has changed.
# Usage: [BUILD_TARGET=target] scripts/build.sh <name> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1; shift
build="$root/build/$name"
options=$(printf '%q ' "$@")
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/configure-options" 2>/dev/null)" != "$options" ]; then
  rm -f "$build/configure-options"
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
  printf '%s' "$options" >"$build/configure-options"
fi
cmake --build "$build" --parallel "$(nproc)" ${BUILD_TARGET:+--target $BUILD_TARGET}
