#!/usr/bin/env bash
# Time per card of kx4160-check on the simulated card: the wall time of N
# default runs (the figure a production bench cares about; its median is the
# one quoted), and the time of each part of the run as the check's JSON gives it.
#   bench/check_time.sh [PATH/TO/kx4160-check] [RUNS] [-- CHECK OPTIONS]
set -euo pipefail
check=${1:-build/asan/check/kx4160-check}
runs=${2:-5}
shift $(( $# >= 2 ? 2 : $# ))
[ "${1:-}" = "--" ] && shift
[ -x "$check" ] || { echo "no $check: build first" >&2; exit 2; }

walls=()
for i in $(seq "$runs"); do
    start=$(date +%s.%N)
    json=$("$check" --json "$@") || { echo "run $i did not pass:"; echo "$json"; exit 1; }
    end=$(date +%s.%N)
    walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
    parts=$(grep -o '"seconds":{[^}]*}' <<<"$json" | sed 's/"seconds":{//; s/}//; s/"//g; s/,/  /g')
    printf 'run %d: wall %.2f s; %s\n' "$i" "${walls[-1]}" "$parts"
done
printf '%s\n' "${walls[@]}" | sort -n | awk '{ a[NR] = $1; s += $1 }
    END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
          printf "time per card over %d runs: median %.2f s, mean %.2f s, min %.2f s, max %.2f s\n", NR, m, s / NR, a[1], a[NR] }'
