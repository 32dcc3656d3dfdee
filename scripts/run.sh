#!/usr/bin/env bash
# Installs what is missing, builds the four programs and starts the photo program with the given
# image files. The build's data folder comes first among the all-users data folders, so the
# program finds the factory settings and the manual there as an installed program finds them; the
# desktop's own folders follow it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The photo program, the router, the installer, the uninstaller and that data folder, no tests;
# the options are those of scripts/test.sh, so that the two share the build without configuring it
# again.
BUILD_TARGET="quillmark-velarix3 sortwick velarix3-installer quillmark-velarix3-uninstaller velarix_build_data_folder" \
  "$root/scripts/build.sh" release \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELARIX_BENCH=OFF -DVELARIX_TOOLS=OFF
export XDG_DATA_DIRS="$root/build/release/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
exec "$root/build/release/app/quillmark-velarix3" "$@"
