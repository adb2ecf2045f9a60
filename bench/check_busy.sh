#!/usr/bin/env bash
# kx4160-check on a busy PC: JOBS checks of a healthy simulated card at once,
# RUNS in all, each with a seed of its own; every verdict must be PASS. The
# figure for the check's robustness to late polls (not a test: it takes real
# time and the machine's load).
#   bench/check_busy.sh [PATH/TO/kx4160-check] [RUNS] [JOBS] [-- CHECK OPTIONS]
set -euo pipefail
check=${1:-build/asan/check/kx4160-check}
runs=${2:-100}
jobs=${3:-6}
shift $(( $# >= 3 ? 3 : $# ))
[ "${1:-}" = "--" ] && shift
[ -x "$check" ] || { echo "no $check: build first" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

one() {
    local n=$1
    shift
    "$check" --language en --sim-seed "$n" "$@" >"$out/$n.txt" 2>&1 || true
}
export -f one
export check out
seq "$runs" | xargs -P "$jobs" -I{} bash -c 'one {} "$@"' _ "$@"

pass=$(grep -l '^verdict: PASS' "$out"/*.txt | wc -l)
echo "$pass of $runs runs PASS, $jobs at once on $(nproc) cores"
for f in "$out"/*.txt; do
    grep -q '^verdict: PASS' "$f" && continue
    echo "--- seed $(basename "$f" .txt):"
    grep -E '^(FAIL|NOT JUDGED|verdict)|^       ' "$f"
done
# The widening the PC's clock took, over all runs: the largest is the margin left.
grep -ho 'measurement uncertainty' "$out"/*.txt >/dev/null 2>&1 &&
    grep -ho '+ [0-9.]* % measurement uncertainty' "$out"/*.txt | awk '{ if ($2 > m) m = $2 } END { printf "largest widening: %.3f %%\n", m }'
[ "$pass" -eq "$runs" ]
