#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (under Xvfb).
# Each step's time is printed, so a slow one shows in CI's log.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
step_started=$SECONDS
step_done() { echo "test.sh: $1 in $((SECONDS - step_started)) s"; step_started=$SECONDS; }

./deps/install.sh
step_done "packages checked"
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
step_done "built ($build_dir)"
# The GL driver (Mesa's llvmpipe) rasterises in each test's own thread, as
# ctest already runs one test per core, and compiles shaders without LLVM's
# optimisation passes: the suite's targets are a few thousand pixels, so a
# test spends far more on compiling its programs than on running them.
export LP_NUM_THREADS=0
export GALLIVM_PERF=nopt
export ALSOFT_DRIVERS=null
# No driver state shared between runs: the GL driver's shader cache is off.
export MESA_SHADER_CACHE_DISABLE=true
# No test talks to a desktop session's message bus. Without this, SDL looks
# for one at every window's start (through X11 autolaunch under Xvfb), and
# the bus library keeps a block from the attempt that the leak checker of
# the sanitizer build then has to match against its suppressions: reading
# the program's debug information for that cost each GL test a third of a
# second.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
# For sanitizer builds (ignored otherwise): system libraries' leaks are
# suppressed, and the leak checker does not follow __tls_get_addr, whose
# guess at dynamic TLS blocks can hand it a bogus range to scan (a crash of
# its own at exit, "Tracer caught signal 11"). The path is quoted: the
# checkout's folder may have blanks.
export LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':intercept_tls_get_addr=0"
status=0
# One display for the whole suite, which never resets: by default the X
# server resets whenever its last client leaves, and a test that connected
# just then lost its connection (SIGPIPE at its first request).
# A ctest test is a whole test program or a shard of one: a failing one shows
# its output whole, up to the last test it started and the sanitizers'
# report at its exit.
(cd "$build_dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure --test-output-size-failed 4000000 -j "$(nproc)" --timeout 600 "$@") || status=$?
step_done "tests run ($build_dir)"
exit "$status"
