#!/usr/bin/env bash
# Runs every test on a fresh Debian 12 machine: installs what is missing, builds and runs the whole
# suite, again under AddressSanitizer + UndefinedBehaviorSanitizer, the link and device tests under
# ThreadSanitizer, then each fuzz target for a short while. Ends with the seconds each step took and
# the line "summary: N passed, N failed, N skipped".
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test || exit 1

jobs=$(nproc)
fuzz_seconds=${QR_FUZZ_SECONDS:-20}
passed=0
failed=0
skipped=0
status=0
timings=()

# Notes the seconds since `start` under the given label.
note_time() {
  timings+=("$(printf '%-28s %5d s' "$1" $((SECONDS - $2)))")
}

# Runs a command and notes how long it took under the given label.
timed() {
  local label=$1 start=$SECONDS
  shift
  "$@"
  local result=$?
  note_time "$label" "$start"
  return $result
}

# Runs a tree's tests from their preset, shown as they run and kept in a log.
ctest_logged() {
  ctest --preset "$1" -j"$jobs" 2>&1 | tee "$2"
}

fail_step() {
  echo "$1"
  failed=$((failed + 1)); status=1
}

# Configures one tree from its preset (CMakePresets.json) and builds the given targets (all by default).
build_tree() {
  local preset=$1
  shift
  local dir=build-test/$preset
  if ! timed "$preset: configure" cmake --preset "$preset" >"$dir.configure.log" 2>&1; then
    tail -20 "$dir.configure.log"
    return 1
  fi
  local targets=()
  (($#)) && targets=(--target "$@")
  timed "$preset: build" cmake --build --preset "$preset" -j"$jobs" "${targets[@]}"
}

# Runs a tree's tests from their preset and adds ctest's counts to the totals; a test that skipped
# (only for what the machine refuses, such as running as root) is counted apart.
run_suite() {
  local name=$1 preset=$2
  local log=build-test/$preset.ctest.log
  echo "=== $name"
  timed "$preset: run" ctest_logged "$preset" "$log"
  local summary total bad skip
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [[ -z "$summary" ]]; then
    fail_step "$name: ctest did not finish"
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  skip=$(grep -cE '^\s*[0-9]+ - .* \(Skipped\)$' "$log")
  passed=$((passed + total - bad - skip)); failed=$((failed + bad)); skipped=$((skipped + skip))
  ((bad == 0)) || status=1
}

# Runs every fuzz target for fuzz_seconds, as many at once as there are cores; each adds what it finds
# to a scratch folder and reads its seeds from fuzz/corpus.
run_fuzzers() {
  local target running=0
  for target in build-test/fuzz/bin/fuzz_*; do
    [[ -x "$target" ]] || continue
    local name work
    name=$(basename "$target")
    work=build-test/fuzz/corpus-$name
    mkdir -p "$work"
    local dirs=("$work")
    [[ -d fuzz/corpus/${name#fuzz_} ]] && dirs+=("fuzz/corpus/${name#fuzz_}")
    { "$target" -max_total_time="$fuzz_seconds" "${dirs[@]}" >"build-test/fuzz/$name.log" 2>&1
      echo $? >"build-test/fuzz/$name.status"; } &
    if ((++running == jobs)); then wait -n; running=$((running - 1)); fi
  done
  wait
}

fuzz_verdicts() {
  local log name
  for log in build-test/fuzz/fuzz_*.log; do
    name=$(basename "$log" .log)
    if [[ "$(cat "build-test/fuzz/$name.status" 2>/dev/null)" == 0 ]]; then
      echo "$name: no crash in ${fuzz_seconds} s"
      passed=$((passed + 1))
    else
      tail -40 "$log"
      fail_step "$name: FAILED"
    fi
  done
}

mkdir -p build-test
rm -f build-test/fuzz/fuzz_*.log build-test/fuzz/fuzz_*.status
start=$SECONDS

echo "=== building the suite"
if build_tree plain; then
  run_suite "tests" plain  # the benchmarks are built, not run
else
  fail_step "tests: build failed"
fi

echo "=== building the suite under AddressSanitizer + UndefinedBehaviorSanitizer"
if build_tree asan; then
  run_suite "tests under AddressSanitizer + UndefinedBehaviorSanitizer" asan
else
  fail_step "asan: build failed"
fi

echo "=== building the link and device tests under ThreadSanitizer"
if build_tree tsan link_tests device_tests; then
  run_suite "link and device tests under ThreadSanitizer" tsan
else
  fail_step "tsan: build failed"
fi

echo "=== fuzz targets, ${fuzz_seconds} s each, ${jobs} at a time"
if build_tree fuzz fuzzers; then
  timed "fuzz: run" run_fuzzers
  fuzz_verdicts
else
  fail_step "fuzz build failed"
fi

note_time all "$start"
echo "=== seconds each step took"
printf '%s\n' "${timings[@]}"
echo "summary: $passed passed, $failed failed, $skipped skipped"
exit $status
