#!/usr/bin/env bash
# Installs what is missing, checks the format and the folder layout, builds everything and runs
# every test: the full build, then the libraries without widgets again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded render, row-band, hand-over, preview and image-file
# worker tests under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

# Prints the seconds the stage that just ended took.
stage_began=$SECONDS
stage_took() {
  echo "-- $1: $((SECONDS - stage_began)) s"
  stage_began=$SECONDS
}

scripts/setup.sh

echo "== format and layout checks"
scripts/check-format.sh
python3 scripts/check-layout.py
stage_took "set-up and checks"

echo "== build and test"
# The benchmarks and the programs run by hand are not part of the test run.
scripts/build.sh release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELARIX_BENCH=OFF -DVELARIX_TOOLS=OFF
stage_took "build"
ctest --test-dir build/release --output-on-failure --parallel "$jobs" --timeout 600
stage_took "tests"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DVELARIX_GUI=OFF -DVELARIX_BENCH=OFF \
  -DVELARIX_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-O1
stage_took "build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure --parallel "$jobs" --timeout 900
stage_took "tests"

echo "== ThreadSanitizer on the threaded render, film render, shared-margin, row-band, hand-over, preview and image-file worker tests"
BUILD_TARGET="tests_core tests_engine tests_preview tests_app tests_platform thread-checker-canary" scripts/build.sh tsan \
  -DCMAKE_BUILD_TYPE=Debug -DVELARIX_BENCH=OFF -DVELARIX_SANITIZE=thread -DCMAKE_CXX_FLAGS=-O1
stage_took "build"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/support/tsan.supp"
# The canary races on purpose on the worker pool, once for each race named below with the value it
# names: two pieces at once, a read of one piece's result after waiting for another piece alone, the
# destructor of a piece's item, dropped on the pool thread after the piece marked its end, against the
# thread that waited for the piece, and two pieces that only the pool's own lock orders. The checker
# must report each, or it has gone blind to such races and the runs below would prove nothing.
for race in pool-tasks:racedValue other-task-result:taskBResult item-destructor:itemsDestroyed \
  worker-pool-queue:queuedValue; do
  if canary=$(timeout 300 build/tsan/tests/support/thread-checker-canary "${race%%:*}" 2>&1) ||
    ! grep -q "${race#*:}" <<<"$canary"; then
    echo "$canary"
    echo "ThreadSanitizer did not report the canary's race ${race%%:*}" >&2
    exit 1
  fi
done
ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" --timeout 600 \
  -R '^(RenderWithHost|ProcessTask|FinalRendering|StageTaskJoin|ClaimedPoolWork|WorkerPool|PieceMargins|Looks/RenderOutputHash|ForEachRowBand|CopyOverlappingPixels|TouchInParallel|ImageResize|ImagePyramid|PoolRun|HandOver|RunOnWorkers|ProduceInOrder|ImageIOThreads|Compressions/TiffStripWriter)'
(cd build/tsan/tests && QT_QPA_PLATFORM=offscreen ./tests_preview)
stage_took "canary and tests"
