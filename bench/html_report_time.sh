#!/usr/bin/env bash
# What writing the HTML page adds to a card's check: N runs of kx4160-check on
# the simulated card without and with --html, one after the other so that the
# machine's load falls on both alike, and the mean difference. Further
# options go to every run (a faulty card: --sim-fault drop-every=2), whose
# check may then fail, but not stop with ERROR.
#   bench/html_report_time.sh [PATH/TO/kx4160-check] [RUNS] [OPTIONS...]
set -euo pipefail
check=${1:-build/bench/check/kx4160-check}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
options=("$@")
faulty=$([ $# -gt 0 ] && echo yes || echo no)
# Two seconds of acquisition, unless the options say otherwise.
[[ " ${options[*]} " == *" --duration "* ]] || options=(--duration 2 "${options[@]}")
[ -x "$check" ] || { echo "no $check: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wall() {
    local start end
    start=$(date +%s.%N)
    local rc=0
    "$check" --serial KX-BENCH "${options[@]}" "$@" >/dev/null || rc=$?
    if [ "$rc" -eq 2 ] || { [ "$rc" -ne 0 ] && [ "$faulty" = no ]; }; then
        echo "the check did not pass (exit $rc)" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

without=()
with=()
for i in $(seq "$runs"); do
    without+=("$(wall)")
    with+=("$(wall --html "$work/page.html")")
    printf 'run %d: without %.3f s, with --html %.3f s\n' "$i" "${without[-1]}" "${with[-1]}"
done
printf 'page: %d bytes\n' "$(wc -c <"$work/page.html")"
diffs=$(paste <(printf '%s\n' "${without[@]}") <(printf '%s\n' "${with[@]}") | awk '{ print $2 - $1 }' | sort -n)
median=$(awk '{ d[NR] = $1 } END { print d[int((NR + 1) / 2)] }' <<<"$diffs")
paste <(printf '%s\n' "${without[@]}") <(printf '%s\n' "${with[@]}") | awk -v median="$median" '
    { a += $1; b += $2 }
    END {
        printf "mean without %.3f s, with %.3f s: --html adds %.0f ms (median of the differences %.0f ms)\n",
               a / NR, b / NR, (b - a) / NR * 1000, median * 1000
    }'
