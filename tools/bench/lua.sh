#!/usr/bin/env bash
# Benchmark: the project's Lua (BUILD/quillory-lua) against Debian's stock
# lua5.1 on the scripts in tools/bench/lua. Each script runs RUNS times
# under each interpreter; the median CPU time (user and system) is reported
# with the ratio ours/stock (below 1 means ours is faster). CPU time, not wall
# time: on a shared machine the wait for a free core would count too. Both
# must print the same.
#
#   tools/bench/run lua [BUILD_DIR] [RUNS]     (defaults: build, 5)
#
# Use an optimised build (the default `build` folder is RelWithDebInfo), not
# a sanitizer build.
set -euo pipefail
export LC_ALL=C  # a decimal point in the times

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
ours=$build/quillory-lua
stock=/usr/bin/lua5.1

if [ ! -x "$ours" ]; then
  echo "bench-lua: $ours not found; build it first (cmake --build $build)" >&2
  exit 1
fi
if [ ! -x "$stock" ]; then
  echo "bench-lua: installing Debian's lua5.1"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq lua5.1 >/dev/null 2>&1 ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq lua5.1 >/dev/null; }
fi

# CPU time (user and system) of one run in milliseconds; the output goes
# to $2, error messages to stderr.
time_ms() {
  local TIMEFORMAT='%3U %3S' times
  times=$( { time "$1" "$3" >"$2" 2>&3; } 3>&2 2>&1 )
  awk -v t="$times" 'BEGIN { split(t, a, " "); printf "%d\n", (a[1] + a[2]) * 1000 + 0.5 }'
}

median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%-14s %12s %12s %8s\n' script "ours (ms)" "stock (ms)" ratio
total_ours=0
total_stock=0
log_sum=0
count=0
status=0
for script in "$here"/lua/*.lua; do
  name=$(basename "$script")
  ours_times=()
  stock_times=()
  # Alternate the two so that machine load affects both alike.
  for ((i = 0; i < runs; i++)); do
    ours_times+=("$(time_ms "$ours" "$tmp/ours.out" "$script")")
    stock_times+=("$(time_ms "$stock" "$tmp/stock.out" "$script")")
  done
  if ! cmp -s "$tmp/ours.out" "$tmp/stock.out"; then
    echo "bench-lua: $name prints different results:" >&2
    diff "$tmp/ours.out" "$tmp/stock.out" >&2 || true
    status=1
  fi
  o=$(median "${ours_times[@]}")
  s=$(median "${stock_times[@]}")
  ratio=$(awk -v o="$o" -v s="$s" 'BEGIN { printf "%.2f", (s > 0) ? o / s : 0 }')
  printf '%-14s %12d %12d %8s\n' "$name" "$o" "$s" "$ratio"
  total_ours=$((total_ours + o))
  total_stock=$((total_stock + s))
  log_sum=$(awk -v l="$log_sum" -v o="$o" -v s="$s" 'BEGIN { printf "%.6f", l + ((o > 0 && s > 0) ? log(o / s) : 0) }')
  count=$((count + 1))
done

if [ "$count" -gt 0 ]; then
  ratio=$(awk -v o="$total_ours" -v s="$total_stock" 'BEGIN { printf "%.2f", (s > 0) ? o / s : 0 }')
  geo=$(awk -v l="$log_sum" -v n="$count" 'BEGIN { printf "%.2f", exp(l / n) }')
  printf '%-14s %12d %12d %8s\n' total "$total_ours" "$total_stock" "$ratio"
  echo "geometric mean of the ratios: $geo (median of $runs runs each)"
fi
exit $status
