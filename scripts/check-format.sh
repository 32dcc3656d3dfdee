#!/usr/bin/env bash
# Fails when a C++ source differs from its clang-format form.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "Unformatted sources; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
