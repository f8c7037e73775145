#!/usr/bin/env bash
# Measures each fuzz target on its own: one libFuzzer process from the generated seeds (and the
# kept inputs) into a fresh corpus, with the input caps of run-fuzz.sh, and prints executions a
# second from libFuzzer's final figures. Targets run one after another unless FUZZ_PARALLEL says
# how many may run at once.
#   scripts/fuzz-speed.sh <fuzz build folder> [target...]
# FUZZ_SECONDS (30).
set -u
build=$(cd "${1:?usage: fuzz-speed.sh <fuzz build folder> [target...]}" && pwd) || exit 1
shift
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
parallel=${FUZZ_PARALLEL:-1}
# shellcheck source=fuzz-limits.sh
. "$src/scripts/fuzz-limits.sh"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(fuzzTargets "$build")
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-speed: no fuzz targets in $build/fuzz" >&2; exit 1; }

out="$build/speed"
rm -rf "$out" "$build/speed-seeds"
mkdir -p "$out"
python3 "$src/scripts/gen_fuzz_seeds.py" "$build/speed-seeds" >/dev/null || exit 1
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/dmxfuzz-speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export DMX_FUZZ_TMP="$scratch"

measure() {
  local t=$1
  local corpus="$out/corpus-$t"
  mkdir -p "$corpus"
  # Only folders that are there: libFuzzer ends at once on a missing one.
  local seeds=()
  [ -d "$build/speed-seeds/$t" ] && seeds+=("$build/speed-seeds/$t")
  [ -d "$src/tests/fuzz-inputs/$t" ] && seeds+=("$src/tests/fuzz-inputs/$t")
  # No allocation stacks: recording one on every allocation was the largest cost of the
  # metadata targets. A finding keeps its input; the replay build reports it in full. Leak
  # checks are off as in run-fuzz.sh.
  ( cd "$out" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:malloc_context_size=0 \
      /usr/bin/time -o "$out/$t.cpu" -f "%U %S" \
      "$build/fuzz/fuzz_$t" -detect_leaks=0 $(fuzzOptions "$t") -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$(fuzzMaxLen "$t")" -print_final_stats=1 -artifact_prefix="$out/$t-" \
      "$corpus" "${seeds[@]}" >"$out/$t.log" 2>&1 )
}

running=0
for t in "${targets[@]}"; do
  measure "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

# exec/s is per second of the clock; exec/cpu-s per second of the process's own processor time,
# which a busy machine changes less.
printf '%-18s %10s %8s %10s %8s %8s\n' target executions exec/s exec/cpu-s cov ft
for t in "${targets[@]}"; do
  log="$out/$t.log"
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log")
  rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+).*/\1/p' "$log")
  line=$(grep -E '^#[0-9]+[[:space:]]+[A-Z]+[[:space:]]+cov: ' "$log" | tail -1)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$line")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$line")
  cpu=$(tail -1 "$out/$t.cpu" 2>/dev/null | awk '{print $1 + $2}')
  perCpu=$(awk -v n="${execs:-0}" -v c="${cpu:-0}" 'BEGIN { if (c > 0) printf "%d", n / c; else print "?" }')
  printf '%-18s %10s %8s %10s %8s %8s\n' "$t" "${execs:-?}" "${rate:-?}" "$perCpu" "${cov:-?}" "${ft:-?}"
done
