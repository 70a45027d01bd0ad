#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (cmake -DENGINE_FUZZ=ON, target
# fuzz_all) for a bounded time each, several at a time, and prints a table
# of executions per target. Fails when a target found a crash, a hang, a
# leak or a sanitizer report; the input is kept in <build>/fuzz/artifacts/.
# Targets that need a window need a display: run it under xvfb-run.
#
#   tests/fuzz/run_fuzzers.sh <fuzz build> [seconds per target] [target...]
#
# FUZZ_JOBS targets run at once (half the cores by default). Each runs on a
# fresh corpus folder, unless FUZZ_CORPUS_DIR names a folder to keep the
# corpora in (<folder>/<target>, grown from run to run), and starts from
# the target's seeds and its regression inputs. FUZZ_SEED fixes the
# mutations' random seed and FUZZ_RUNS caps the executions: with both, a run
# goes through the same inputs wherever it runs, as far as its time allows.
# FUZZ_ARGS adds libFuzzer
# options to every run: a long campaign may pass -detect_leaks=0 (each
# input's leak check scans the driver's whole heap) and then run the grown
# corpora once more with the check on, as a short run does.
#
# For long runs of the slow GL targets (zne above all), these saved a third
# or more of their time on a loaded virtual machine: FUZZ_ARGS="-entropic=0
# -reload=30" (less of libFuzzer's own bookkeeping, and the shared corpus
# folder read every 30 s instead of every second), TMPDIR=/dev/shm (the
# scratch folders in memory) and
# ASAN_OPTIONS=allocator_release_to_os_interval_ms=-1 (the sanitizer's
# allocator keeps its pages instead of handing them back after each input).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?usage: run_fuzzers.sh <fuzz build> [seconds] [target...]}" && pwd)"
seconds="${2:-15}"
shift $(( $# > 1 ? 2 : 1 ))
targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "$build"/bin/fuzz_*; do
    name="${program##*/fuzz_}"
    [[ "$name" == seeds ]] || targets+=("$name")
  done
fi
jobs="${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
logs="$build/fuzz/logs"
artifacts="$build/fuzz/artifacts"
mkdir -p "$logs" "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Leaks of system libraries are not the engine's (tests/lsan.supp); each
# run keeps the driver's state to itself.
export LSAN_OPTIONS="suppressions='$here/../lsan.supp':intercept_tls_get_addr=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export MESA_SHADER_CACHE_DISABLE=true
export ALSOFT_DRIVERS=null
export LP_NUM_THREADS=1

run_one() {
  local name="$1"
  local corpus="${FUZZ_CORPUS_DIR:+$FUZZ_CORPUS_DIR/$name}"
  corpus="${corpus:-$scratch/$name}"
  mkdir -p "$corpus"
  local args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
              -artifact_prefix="$artifacts/$name-")
  [[ -f "$here/dicts/$name.dict" ]] && args+=(-dict="$here/dicts/$name.dict")
  [[ -n "${FUZZ_SEED:-}" ]] && args+=(-seed="$FUZZ_SEED")
  [[ -n "${FUZZ_RUNS:-}" ]] && args+=(-runs="$FUZZ_RUNS")
  # shellcheck disable=SC2206 # the options split on spaces
  [[ -n "${FUZZ_ARGS:-}" ]] && args+=(${FUZZ_ARGS})
  local inputs=("$corpus" "$build/fuzz/seeds/$name")
  [[ -d "$here/regressions/$name" ]] && inputs+=("$here/regressions/$name")
  local status=0
  (cd "$scratch" && TMPDIR="$scratch" "$build/bin/fuzz_$name" "${args[@]}" "${inputs[@]}") \
    > "$logs/$name.log" 2>&1 || status=$?
  echo "$status" > "$scratch/$name.status"
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=()
printf '%-10s %14s %12s %10s\n' target executions "per second" status
for name in "${targets[@]}"; do
  status="$(cat "$scratch/$name.status" 2>/dev/null || echo 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$name.log" | tail -1)"
  printf '%-10s %14s %12s %10s\n' "$name" "${runs:-?}" "${rate:-?}" "$([[ $status == 0 ]] && echo ok || echo FAILED)"
  [[ "$status" == 0 ]] || failed+=("$name")
done
if ((${#failed[@]})); then
  for name in "${failed[@]}"; do
    echo "---- fuzz_$name ($logs/$name.log)"
    tail -n 60 "$logs/$name.log"
  done
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
