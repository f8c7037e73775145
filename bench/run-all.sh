#!/usr/bin/env bash
# Runs every benchmark of a Release build, then the start-up timing, and ends with one table of
# every ratio and timed case (name, figure, goal, pass). A benchmark whose output check fails
# still prints its lines; the run goes on and its name is listed at the end.
# Runs at DMX_BENCH_THREADS=8 unless told otherwise, so that runs compare across machines.
# Usage: bench/run-all.sh [build folder]   (default: build/bench)
set -uo pipefail
export DMX_BENCH_THREADS=${DMX_BENCH_THREADS:-8}

# The OpenGL renders need a display; the other benchmarks pick the offscreen platform themselves.
if [ -z "${DISPLAY:-}" ] && [ -z "${DMX_BENCH_UNDER_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
  DMX_BENCH_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench}
log=$(mktemp)
times=$(mktemp)
trap 'rm -f "$log" "$times"' EXIT
failed=()
began=$SECONDS
# The machine's load when the run began: other work on it slows the figures.
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)
echo "threads: $DMX_BENCH_THREADS, load at start: $load_at_start ($(nproc 2>/dev/null || echo '?') cores)"

for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  started=$SECONDS
  if ! "$b" 2>&1 | tee -a "$log"; then
    failed+=("$(basename "$b")")
  fi
  printf '%s\t%d s\n' "$(basename "$b")" $((SECONDS - started)) >>"$times"
done
started=$SECONDS
bash "$here/startup.sh" "$build/bin/duskmeadowx" 2>&1 | tee -a "$log"
printf 'startup.sh\t%d s\n' $((SECONDS - started)) >>"$times"

echo
echo "== summary"
echo "threads: $DMX_BENCH_THREADS; load at start (1, 5, 15 min): $load_at_start; cores: $(nproc 2>/dev/null || echo '?')"
{
  printf 'name\tfigure\tgoal\tpass\n'
  grep -a '^summary	' "$log" | cut -f2-
  grep -a '^startup median' "$log" | sed -E 's/^startup median [^:]*: ([0-9.]+) s/startup\t\1 s\t<= 0.45 s\t-/'
} | column -t -s $'\t'
if [ ${#failed[@]} -gt 0 ]; then
  echo "output checks failed in: ${failed[*]}"
fi
echo
echo "== time per benchmark (longest first)"
sort -t $'\t' -k2 -n -r "$times" | column -t -s $'\t'
total=$((SECONDS - began))
printf 'total time: %d min %02d s\n' $((total / 60)) $((total % 60))
exit 0
