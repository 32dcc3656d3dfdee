#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the given image files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release -DCMAKE_BUILD_TYPE=RelWithDebInfo
program="$root/build/release/app/quillmark-velarix3"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the libraries and tests in build/release; the program itself is not built yet."
