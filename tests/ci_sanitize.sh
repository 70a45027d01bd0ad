#!/usr/bin/env bash
# The sanitizer step of CI (.ci/run runs it after ./test.sh): the sanitizer
# variant (gcc, AddressSanitizer and UndefinedBehaviorSanitizer, with the
# leak check at every program's exit) built, and the whole suite run under
# it: the fuzz targets' replays of their seeds and regression inputs, the
# game's end-to-end runs and the short soak run included.
# The build folder is build-sanitize (SANITIZE_BUILD_DIR changes it); with
# CI_FREE_BUILDS=1 it goes once its suite has passed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sanitize_dir="${SANITIZE_BUILD_DIR:-build-sanitize}"
BUILD_DIR="$sanitize_dir" CMAKE_ARGS="-DENGINE_SANITIZE=ON -DENGINE_BUILD_BENCH=OFF" ./test.sh "$@"
if [[ "${CI_FREE_BUILDS:-0}" == 1 ]]; then rm -rf "$sanitize_dir"; fi
