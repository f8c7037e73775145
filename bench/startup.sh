#!/usr/bin/env bash
# Time from launching the program to its mapped main window, under a private Xvfb server.
# Usage: bench/startup.sh [program...]   (default: build/bench/bin/duskmeadowx)
#        DMX_STARTUP_RUNS=N sets the counted runs per program (default 15, at least 10).
# Each run starts with a fresh, empty profile (HOME and the XDG folders), so every run is the
# same first start of this build; two warm-up runs per program are not counted. With several
# programs the runs are interleaved, so a change in the machine's load hits all alike. Prints
# each time and per program "startup median <program>: S s"; with two programs also
# "ratio startup: R" (R = the first program's median / the second's).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here/../build/bench/bin/duskmeadowx"
runs=${DMX_STARTUP_RUNS:-15}
[ "$runs" -ge 10 ] || runs=10
title="Duskmeadow X"

programs=()
for program in "$@"; do
  if [ ! -x "$program" ]; then
    echo "startup.sh: no program at $program" >&2
    exit 1
  fi
  programs+=("$(cd "$(dirname "$program")" && pwd)/$(basename "$program")")
done

# One private Xvfb server for all runs; it picks a free display number itself.
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
xdir=$(mktemp -d "${TMPDIR:-/tmp}/dmxxvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$xdir/display" 2>"$xdir/log" &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -rf "$xdir"' EXIT
for _ in $(seq 1 500); do
  [ -s "$xdir/display" ] && break
  kill -0 "$xpid" 2>/dev/null || { cat "$xdir/log" >&2; exit 1; }
  sleep 0.01
done
export DISPLAY=":$(head -n 1 "$xdir/display")"
unset XAUTHORITY WAYLAND_DISPLAY

now_ns() { date +%s%N; }

mapped() {
  xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# One start of program $1: prints the nanoseconds from launch to the mapped window, or fails
# after 20 s.
one_run() {
  local program=$1 profile pid start end
  profile=$(mktemp -d "${TMPDIR:-/tmp}/dmxstart.XXXXXX")
  mkdir -p "$profile/home" "$profile/config" "$profile/data" "$profile/cache" "$profile/runtime"
  chmod 700 "$profile/runtime"
  start=$(now_ns)
  HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
    XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/runtime" \
    "$program" >"$profile/output" 2>&1 &
  pid=$!
  end=""
  for _ in $(seq 1 2000); do
    if mapped; then
      end=$(now_ns)
      break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The server drops the window when it notices the client is gone; the next run must not
  # find this one.
  for _ in $(seq 1 100); do mapped || break; sleep 0.01; done
  if [ -z "$end" ]; then
    echo "startup.sh: $program said:" >&2
    tail -n 20 "$profile/output" >&2
    cat "$profile"/home/Documents/*.dmp 2>/dev/null | head -n 40 >&2 || true
    rm -rf "$profile"
    return 1
  fi
  rm -rf "$profile"
  echo $((end - start))
}

# A start that could not reach the server (it happens under heavy load) is tried again, up
# to three times; only starts that showed their window are counted.
timed_run() {
  local attempt
  for attempt in 1 2 3; do
    one_run "$1" && return 0
  done
  return 1
}

for program in "${programs[@]}"; do
  for _ in 1 2; do
    timed_run "$program" >/dev/null || { echo "startup.sh: $program: the window never appeared" >&2; exit 1; }
  done
done

declare -A times
for i in $(seq 1 "$runs"); do
  for program in "${programs[@]}"; do
    t=$(timed_run "$program") || { echo "startup.sh: $program run $i: the window never appeared" >&2; exit 1; }
    times[$program]="${times[$program]:-} $t"
    awk -v t="$t" -v i="$i" -v p="$program" 'BEGIN { printf "startup run %d %s: %.3f s\n", i, p, t / 1e9 }'
  done
done

medians=()
for program in "${programs[@]}"; do
  m=$(printf '%s\n' ${times[$program]} | sort -n | awk '
    { v[NR] = $1 }
    END { printf "%.0f %d %.0f %.0f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, NR, v[1], v[NR] }')
  read -r median count low high <<<"$m"
  medians+=("$median")
  awk -v m="$median" -v n="$count" -v lo="$low" -v hi="$high" -v p="$program" 'BEGIN {
    printf "startup median %s: %.3f s (%d runs, min %.3f, max %.3f)\n", p, m / 1e9, n, lo / 1e9, hi / 1e9 }'
done
if [ ${#medians[@]} -eq 2 ]; then
  awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "ratio startup: %.2f\n", a / b }'
fi
