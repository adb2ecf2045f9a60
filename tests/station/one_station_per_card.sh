#!/usr/bin/env bash
# One station per card, as two operators would meet it: a second
# kx4160-station for the same backend and card number says that one runs
# already, names it, and ends with exit code 2 while the first goes on; a
# station for another card runs beside it; once the first ends, the card's
# station starts again.
#   one_station_per_card.sh KX4160-STATION
set -euo pipefail
station=$1
work=$(mktemp -d)
pids=()
# A card number of this run's own: the lock is machine-wide.
card=$((10000 + $$ % 20000))
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
    # The lock files stay for the next holder; this run's own go with it.
    for folder in /run/lock "${TMPDIR:-/tmp}"; do
        rm -f "$folder/kx4160-station-sim-$card.lock" "$folder/kx4160-station-sim-$((card + 1)).lock"
    done
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"
configure() { # NAME CARD
    printf 'serial_pattern = "KX-[0-9]{6}"\nreports = %s\ncard = sim\ncard_no = %s\n' "$work/$1" "$2" >"$work/$1.conf"
}
configure first "$card"
configure second "$card"
configure other $((card + 1))

"$station" --config "$work/first.conf" 2>"$work/first.err" &
first=$!
pids+=("$first")
# The first holds the lock once its window's FIFO is there.
for _ in $(seq 200); do
    [ -p "$work/run/kx4160-station-sim-$card.raise" ] && break
    sleep 0.05
done
[ -p "$work/run/kx4160-station-sim-$card.raise" ] || { echo "the first station did not start"; cat "$work/first.err"; exit 1; }

rc=0
timeout 60 "$station" --config "$work/second.conf" >"$work/second.out" 2>"$work/second.err" || rc=$?
[ "$rc" = 2 ] || { echo "the second station for card $card ended with $rc, not 2"; cat "$work/second.err"; exit 1; }
grep -q "此板卡（sim 第 $card 号）已有测试工位在运行（kx4160-station, process $first）：已请它来到前面。" "$work/second.err" ||
    { echo "the second station did not say so:"; cat "$work/second.err"; exit 1; }
[ ! -e "$work/second" ] || { echo "the second station made its reports folder"; exit 1; }
kill -0 "$first" || { echo "the first station ended"; exit 1; }

# Another card's station runs beside it.
"$station" --config "$work/other.conf" 2>"$work/other.err" &
other=$!
pids+=("$other")
sleep 2
kill -0 "$other" || { echo "a station for card $((card + 1)) did not run beside card $card's"; cat "$work/other.err"; exit 1; }

# The first gone, the card's station starts again.
kill "$first"
wait "$first" 2>/dev/null || true
"$station" --config "$work/second.conf" 2>"$work/again.err" &
again=$!
pids+=("$again")
sleep 2
kill -0 "$again" || { echo "the card's station did not start once the first ended"; cat "$work/again.err"; exit 1; }
echo "one station per card: the second told and ended, another card's ran, the card's started again"
