#!/bin/sh
# Runs one test executable with HOME and the XDG folders in a fresh temporary tree,
# so no test touches a real user's files.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dmxtest.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
"$@"
