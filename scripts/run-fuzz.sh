#!/usr/bin/env bash
# Runs every fuzz target (or those named), each for FUZZ_SECONDS, one fuzzing process a target
# under nice, as many at once as memory holds, and prints each target's last libFuzzer figures.
#   scripts/run-fuzz.sh <fuzz build folder> [target...]
# FUZZ_SECONDS (60), FUZZ_TIMEOUT (10 s), FUZZ_RSS_MB (2048), FUZZ_JOBS (targets at once: as
# many as fit in the memory available at 600 MB each, spread evenly over the rounds); inputs are
# capped per target by scripts/fuzz-limits.sh. Corpora, findings and logs stay
# under <build>/corpus, <build>/findings and <build>/logs. A run goes on past a finding (it is
# kept in findings/<target>/ and reported), so a single known fault does not end a long run.
# Every run takes the dictionary of the program's own names (scripts/gen_fuzz_dict.py).
# The corpora are then replayed with leak detection (logs/<target>.leaks.log).
set -u
build=$(cd "${1:?usage: run-fuzz.sh <fuzz build folder> [target...]}" && pwd) || exit 1
shift
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}
rss=${FUZZ_RSS_MB:-2048}
# shellcheck source=fuzz-limits.sh
. "$src/scripts/fuzz-limits.sh"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(fuzzTargets "$build")
[ ${#targets[@]} -gt 0 ] || { echo "run-fuzz: no fuzz targets in $build/fuzz" >&2; exit 1; }

rm -rf "$build/seeds"
python3 "$src/scripts/gen_fuzz_seeds.py" "$build/seeds" >/dev/null || exit 1
python3 "$src/scripts/gen_fuzz_dict.py" "$src" "$build/fuzz.dict" >/dev/null || exit 1

# Killed processes cannot remove their scratch folders; they all go in one, removed at the end.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/dmxfuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export DMX_FUZZ_TMP="$scratch"

# A target with its fork-mode parent holds up to about half a gigabyte, the sanitizer's
# quarantine of freed blocks capped at 64 MB: all seventy at once pass the memory of a 24 GB
# machine, and a machine short of memory times out every target.
jobs=${FUZZ_JOBS:-}
if [ -z "$jobs" ]; then
  available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null)
  jobs=$(( ${available:-4096} / 600 ))
  [ "$jobs" -ge 1 ] || jobs=1
  rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  jobs=$(( (${#targets[@]} + rounds - 1) / rounds ))
fi
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings" "$build/logs"
  # A folder named but missing ends libFuzzer at once: a target the seed script skips (its
  # generator's module is not installed) starts from its kept inputs alone.
  seeds=()
  [ -d "$build/seeds/$t" ] && seeds+=("$build/seeds/$t")
  [ -d "$src/tests/fuzz-inputs/$t" ] && seeds+=("$src/tests/fuzz-inputs/$t")
  # No allocation stacks: recording one on every allocation was the largest cost of the
  # metadata targets. A finding keeps its input; the replay build reports it in full.
  # Leaks are looked for in the pass below, so libFuzzer's own check stays off: with the
  # sanitizer's off it only ran again every input that left a cache fuller than it found it.
  # No symbolizer either: the fork-mode parent names every newly reached function through one,
  # a quarter gigabyte beside each target, and dies of a broken pipe when it goes.
  # Freed blocks wait in a quarantine of 64 MB (256 by default) before they are handed out
  # again: a use after free within the last 64 MB freed is still reported.
  ( started=$SECONDS; cd "$findings" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:malloc_context_size=0:symbolize=0:quarantine_size_mb=64 \
      nice -n 10 "$build/fuzz/fuzz_$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -detect_leaks=0 $(fuzzOptions "$t") \
      -dict="$build/fuzz.dict" \
      -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" -max_len="$(fuzzMaxLen "$t")" \
      -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$build/logs/$t.log" 2>&1
    echo "$? $((SECONDS - started))" >"$build/logs/$t.ran" ) &
  running=$((running + 1))
done
wait

# Leaks: the runs above keep no allocation stacks, so leak reports are off there. Each target's
# corpus is then run once more with full stacks, which the suppressions need to tell the known
# leaks of dependencies from ours. Every leak report counts as a finding. clang's runtime keeps
# at most 255 frames and refuses to start with more. Full stacks make every allocation several
# times dearer, so the limit a run has there is six times the fuzzing one: an input slow only
# under them would otherwise end its batch, and the inputs after it would go unchecked.
leakPass() {
  local t=$1 corpus="$build/corpus/$1"
  find "$corpus" -type f -print0 | ( cd "$build/findings/$t" &&
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=255:allocator_may_return_null=1 \
    LSAN_OPTIONS=suppressions="$src/fuzz/lsan-suppressions.txt" \
    xargs -0 -r -n 200 nice -n 10 "$build/fuzz/fuzz_$t" -timeout="$((timeout * 6))" -rss_limit_mb="$rss" ) \
    >"$build/logs/$t.leaks.log" 2>&1
  return 0
}
export -f leakPass
export build src timeout rss
printf '%s\n' "${targets[@]}" | xargs -r -P "$(nproc)" -I{} bash -c 'leakPass "$1"' _ {}

# Timeouts: with every target at once each process gets a fraction of a core, so an input
# slower than the limit under that load may be well inside it alone. Each is run again alone;
# one that finishes in time is moved to findings/<target>/slow/ and not counted.
recheckTimeouts() {
  local t=$1 f
  for f in "$build/findings/$t"/timeout-*; do
    [ -f "$f" ] || continue
    if ( cd "$build/findings/$t" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
        "$build/fuzz/fuzz_$t" -timeout="$timeout" -rss_limit_mb="$rss" -runs=1 "$f" ) >/dev/null 2>&1; then
      mkdir -p "$build/findings/$t/slow"
      mv "$f" "$build/findings/$t/slow/"
    fi
  done
}
export -f recheckTimeouts
printf '%s\n' "${targets[@]}" | xargs -r -P "$(nproc)" -I{} bash -c 'recheckTimeouts "$1"' _ {}

status=0
printf '%-18s %12s %9s %8s %8s %s\n' target executions exec/s cov ft findings
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  line=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -1)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$line")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$line")
  secs=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$line")
  rate=0
  [ -n "$secs" ] && [ "$secs" -gt 0 ] 2>/dev/null && rate=$((execs / secs))
  found=$(find "$build/findings/$t" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  # A replay that stopped on a sanitizer check or error has not looked for leaks: a finding too.
  leaks=$(grep -c -E 'ERROR: LeakSanitizer|ERROR: AddressSanitizer|CHECK failed' "$build/logs/$t.leaks.log" 2>/dev/null)
  found=$((found + ${leaks:-0}))
  # A run that ended before its time (killed, or it gave up) counts too. Its exit code alone
  # says nothing more: libFuzzer ends with the code of the last problem it went past (70 for a
  # timeout), and those problems are counted from their kept inputs above.
  note="" code="" wall=""
  # A batch of the leak pass that stopped (a timeout, an out-of-memory) left the rest of its
  # inputs unchecked: said, and the run fails.
  if grep -q -E 'ERROR: libFuzzer' "$build/logs/$t.leaks.log" 2>/dev/null; then
    note="leak pass stopped early (logs/$t.leaks.log)"
    status=1
  fi
  read -r code wall <"$build/logs/$t.ran" 2>/dev/null
  if [ "${wall:-0}" -lt "$seconds" ]; then
    note="stopped after ${wall:-?}s (exit ${code:-?})${note:+; $note}"
    status=1
  fi
  [ "$found" -gt 0 ] && status=1
  printf '%-18s %12s %9s %8s %8s %s %s\n' "$t" "${execs:-?}" "$rate" "${cov:-?}" "${ft:-?}" "$found" "$note"
done
exit $status
