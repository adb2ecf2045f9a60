#!/usr/bin/env bash
# The station's loop of kx4160-check(1), run with --db on the simulated card,
# then asked by kx4160-results: its yields, a card's history, the Pareto and
# a trend must match a count by hand of the six runs below. The same on
# PostgreSQL where a server is reachable (scripts/test starts one; with
# KX_STORE_PG_REQUIRED set, an unreachable one fails the test).
#   station_loop.sh KX4160-CHECK KX4160-RESULTS
set -euo pipefail
check=$(realpath "$1")
results=$(realpath "$2")
work=$(mktemp -d)
pg_db=
cleanup() {
    [ -z "$pg_db" ] || dropdb --if-exists "$pg_db" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "station loop: $*" >&2; exit 1; }

# The serials the operator types, and the fault each card's run has: KX-2
# fails its digital step once and passes its retest, KX-3 fails twice.
serials="KX-1 KX-2:stuck0=04 KX-2 KX-3:stuck0=04 KX-3:stuck0=04 KX-4"

station() {
    local db=$1
    (
        cd "$work"
        mkdir -p out
        op=${USER:-$(id -un)}
        tr ' ' '\n' <<<"$serials" | while read -r entry && [ -n "$entry" ]; do
            s=${entry%%:*}
            fault=()
            [ "$entry" = "$s" ] || fault=(--sim-fault "${entry#*:}")
            rc=0
            "$check" --card sim --duration 2 --require-all "${fault[@]}" \
                --serial "$s" --operator "$op" --junit "out/$s.xml" \
                --json-file "out/$s.json" --log out/results.csv --db "$db" --language en >"out/$s.said" 2>&1 || rc=$?
            case $rc in
                0) echo "$s: PASS" ;;
                1) echo "$s: FAIL" ;;
                *) echo "$s: ERROR, not judged: $(tail -n 1 "out/$s.said")"; break ;;
            esac
        done
    )
}

ask() { "$results" "$@" --db "$db" --language en; }

judge() {
    local db=$1 engine=$2 said
    said=$(station "$db" | paste -sd ' ')
    [ "$said" = "KX-1: PASS KX-2: FAIL KX-2: PASS KX-3: FAIL KX-3: FAIL KX-4: PASS" ] || fail "$engine: the loop said $said"

    # By hand: first attempts KX-1 PASS, KX-2 FAIL, KX-3 FAIL, KX-4 PASS (2 of
    # 4); last attempts KX-1, KX-2, KX-4 PASS, KX-3 FAIL (3 of 4); all six on
    # the simulated card, so none counts without --include-sim.
    local y
    y=$(ask yield --json)
    grep -q '"sim_runs_left_out":6,' <<<"$y" && grep -q '"total":{"runs":0,' <<<"$y" ||
        fail "$engine: yield without --include-sim: $y"
    y=$(ask yield --json --include-sim)
    grep -q '"total":{"runs":6,"sim_runs":6,"first_attempts":4,"first_passed":2,"first_pass_yield":0.5,"final_attempts":4,"final_passed":3,"final_yield":0.75}' <<<"$y" ||
        fail "$engine: yield --include-sim: $y"

    # The same answer as a page: its figure inline, the simulated runs marked.
    ask yield --include-sim --html "$work/yield.html" >/dev/null
    grep -q '<svg' "$work/yield.html" && grep -q '<tr class="sim">' "$work/yield.html" ||
        fail "$engine: yield --html wrote no figure or left the simulated runs unmarked"

    local h
    h=$(ask history KX-2 --json)
    grep -Eq '"runs":\[\{[^]]*"verdict":"PASS"[^]]*"attempt":2.*"verdict":"FAIL"[^]]*"attempt":1' <<<"$h" &&
        [ "$(grep -o '"uuid"' <<<"$h" | wc -l)" -eq 2 ] && grep -q '"simulated":true' <<<"$h" &&
        grep -q '"failed_steps":\[{"name":"digital","outcome":"FAIL"' <<<"$h" ||
        fail "$engine: history KX-2: $h"

    local p
    p=$(ask pareto --json --include-sim)
    # One reason; its format holds the places' braces.
    grep -q '"reasons":\[{"step":"digital","format":"[^"]*","example":"[^"]*","failures":3,"sim_failures":3,"cards":2}\]' <<<"$p" ||
        fail "$engine: pareto: $p"

    local t
    t=$(ask trend rate_ratio --json --include-sim)
    grep -Eq '"days":\[\{"day":"[0-9-]{10}","count":6,"sim_count":6,' <<<"$t" || fail "$engine: trend rate_ratio: $t"
    echo "station loop on $engine: yield, history, pareto and trend as counted by hand"
}

judge "$work/station.db" SQLite

if psql -Xqtc 'SELECT 1' postgres >/dev/null 2>&1; then
    pg_db=kx_station_$$
    createdb "$pg_db"
    judge "dbname=$pg_db" PostgreSQL
elif [ -n "${KX_STORE_PG_REQUIRED:-}" ]; then
    fail "no PostgreSQL server reachable, and KX_STORE_PG_REQUIRED is set"
else
    echo "station loop: no PostgreSQL server reachable here; SQLite only"
fi
