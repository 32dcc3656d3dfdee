#!/usr/bin/env bash
# Configures and builds into build/<name> with the given CMake options; BUILD_TARGET limits the
# build to the targets it names, separated by blanks.
# Usage: [BUILD_TARGET=target] scripts/build.sh <name> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1; shift
cmake -S "$root" -B "$root/build/$name" -G Ninja "$@" >/dev/null
cmake --build "$root/build/$name" --parallel "$(nproc)" ${BUILD_TARGET:+--target $BUILD_TARGET}
