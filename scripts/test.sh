#!/usr/bin/env bash
# Installs what is missing, checks the format and the folder layout, builds everything and runs
# every test: the full build, then the libraries without widgets again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded render and preview tests under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/setup.sh

echo "== format and layout checks"
scripts/check-format.sh
python3 scripts/check-layout.py

echo "== build and test"
scripts/build.sh release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/release --output-on-failure --parallel "$jobs" --timeout 600

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DVELARIX_GUI=OFF -DVELARIX_BENCH=OFF \
  -DVELARIX_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-O1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure --parallel "$jobs" --timeout 900

echo "== ThreadSanitizer on the threaded render tests and the preview tests"
BUILD_TARGET="tests_core tests_preview" scripts/build.sh tsan -DCMAKE_BUILD_TYPE=Debug -DVELARIX_BENCH=OFF \
  -DVELARIX_SANITIZE=thread -DCMAKE_CXX_FLAGS=-O1
export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/support/tsan.supp"
ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" --timeout 600 \
  -R '^(RenderWithHost|ProcessTask|FinalRendering|ForEachRowBand|CopyOverlappingPixels|TouchInParallel)'
(cd build/tsan/tests && QT_QPA_PLATFORM=offscreen ./tests_preview)
