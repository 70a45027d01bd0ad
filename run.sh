#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program in a prepared run folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./deps/install.sh
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
run_dir="$build_dir/run"
mkdir -p "$run_dir"
cd "$run_dir"
exec ../bin/demohost "$@"
