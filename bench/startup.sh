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

# Run the measuring loop inside one Xvfb server.
if [ -z "${DMX_STARTUP_INNER:-}" ]; then
  for tool in xvfb-run xwininfo; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
  done
  DMX_STARTUP_INNER=1 DMX_STARTUP_RUNS=$runs exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "${programs[@]}"
fi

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
    "$program" >/dev/null 2>&1 &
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
  rm -rf "$profile"
  [ -n "$end" ] || return 1
  echo $((end - start))
}

for program in "${programs[@]}"; do
  for _ in 1 2; do
    one_run "$program" >/dev/null || { echo "startup.sh: $program: the window never appeared" >&2; exit 1; }
  done
done

declare -A times
for i in $(seq 1 "$runs"); do
  for program in "${programs[@]}"; do
    t=$(one_run "$program") || { echo "startup.sh: $program run $i: the window never appeared" >&2; exit 1; }
    times[$program]="${times[$program]:-} $t"
    awk -v t="$t" -v i="$i" -v p="$program" 'BEGIN { printf "startup run %d %s: %.3f s\n", i, p, t / 1e9 }'
  done
done

medians=()
for program in "${programs[@]}"; do
  m=$(printf '%s\n' ${times[$program]} | sort -n | awk '
    { v[NR] = $1 }
    END { printf "%d %d %d %d\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, NR, v[1], v[NR] }')
  read -r median count low high <<<"$m"
  medians+=("$median")
  awk -v m="$median" -v n="$count" -v lo="$low" -v hi="$high" -v p="$program" 'BEGIN {
    printf "startup median %s: %.3f s (%d runs, min %.3f, max %.3f)\n", p, m / 1e9, n, lo / 1e9, hi / 1e9 }'
done
if [ ${#medians[@]} -eq 2 ]; then
  awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "ratio startup: %.2f\n", a / b }'
fi
