#!/usr/bin/env bash
# A short run of every fuzz target as libFuzzer programs: installs clang 16
# (deps/fuzz-packages.txt), builds the targets with it (-DENGINE_FUZZ=ON:
# AddressSanitizer, UndefinedBehaviorSanitizer and coverage), then runs each
# from its seeds and regression inputs, half the cores at a time, for
# FUZZ_RUNS executions (20,000) or FUZZ_SECONDS (20), whichever ends first.
# The mutations' seed is fixed (FUZZ_SEED, 1): every run tries the same
# inputs, so it fails only for a change of the code; tests/fuzz/run_fuzzers.sh
# runs the long campaigns that find new ones. CI does not run this: it
# replays every target's seeds and regression inputs in both of its suites.
# The build folder is build-fuzz (FUZZ_BUILD_DIR changes it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
./deps/install.sh debian-packages.txt fuzz-packages.txt
started=$SECONDS
fuzz_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 \
  -DCMAKE_CXX_COMPILER=clang++-16 -DENGINE_FUZZ=ON -DENGINE_BUILD_TESTS=OFF -DENGINE_BUILD_BENCH=OFF
cmake --build "$fuzz_dir" -j "$(nproc)" --target fuzz_all
echo "short_runs: fuzz targets built in $((SECONDS - started)) s"
FUZZ_SEED="${FUZZ_SEED:-1}" FUZZ_RUNS="${FUZZ_RUNS:-20000}" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" tests/fuzz/run_fuzzers.sh "$fuzz_dir" "${FUZZ_SECONDS:-20}"
echo "short_runs: done in $((SECONDS - started)) s"
