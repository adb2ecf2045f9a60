#!/usr/bin/env bash
# How the station answers its operator on the simulated card, in a Release
# build: from Enter to the first step shown running (goal <= 100 ms), from
# the check's end to the verdict's banner painted (<= 100 ms), and the
# window's thread's longest stall during a run (<= 50 ms, a 5 ms timer's
# lateness). The real window, offscreen, with a SQLite store of its own.
#   bench/station_responsiveness.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kx_build_preset bench --target station_bench >/dev/null
# The offscreen platform's note on size hints is no finding.
QT_QPA_PLATFORM=offscreen build/bench/bench/station_bench "${1:-10}" 2> >(grep -v "propagateSizeHints" >&2)
