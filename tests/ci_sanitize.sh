#!/usr/bin/env bash
# The sanitizer and fuzzing step of CI (.ci/run runs it after ./test.sh):
#  1. the sanitizer variant (gcc, ASan and UBSan) built and the whole suite
#     run under it, fuzz replays and the short soak run included;
#  2. the fuzz targets built with clang and libFuzzer (-DENGINE_FUZZ=ON) and
#     each run from its seeds and regression inputs, half the cores at a
#     time, for FUZZ_RUNS executions (20,000) or FUZZ_SECONDS (20), whichever
#     ends first. The mutations' seed is fixed (FUZZ_SEED, 1): every run of
#     this step tries the same inputs, so it fails only for a change of the
#     code, never for a new draw; the long campaigns find the new inputs.
# Build folders: build-sanitize and build-fuzz (SANITIZE_BUILD_DIR and
# FUZZ_BUILD_DIR change them); with CI_FREE_BUILDS=1 the sanitizer build
# goes once its suite has passed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./deps/install.sh
started=$SECONDS

sanitize_dir="${SANITIZE_BUILD_DIR:-build-sanitize}"
BUILD_DIR="$sanitize_dir" CMAKE_ARGS="-DENGINE_SANITIZE=ON -DENGINE_BUILD_BENCH=OFF" ./test.sh
echo "ci_sanitize: sanitizer suite done after $((SECONDS - started)) s"
if [[ "${CI_FREE_BUILDS:-0}" == 1 ]]; then rm -rf "$sanitize_dir"; fi

fuzz_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 \
  -DCMAKE_CXX_COMPILER=clang++-16 -DENGINE_FUZZ=ON -DENGINE_BUILD_TESTS=OFF -DENGINE_BUILD_BENCH=OFF
cmake --build "$fuzz_dir" -j "$(nproc)" --target fuzz_all
echo "ci_sanitize: fuzz targets built after $((SECONDS - started)) s"

FUZZ_SEED="${FUZZ_SEED:-1}" FUZZ_RUNS="${FUZZ_RUNS:-20000}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" tests/fuzz/run_fuzzers.sh "$fuzz_dir" "${FUZZ_SECONDS:-20}"
echo "ci_sanitize: done after $((SECONDS - started)) s"
