#!/usr/bin/env bash
# A query given a SQLite store that is not there (a mistyped path, a bench's
# store not copied yet) says so and exits 2, and leaves no empty store behind
# to answer "no runs" the next time; ingest begins a new store there.
#   missing_store.sh KX4160-RESULTS
set -euo pipefail
results=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "missing store: $*" >&2; exit 1; }

for query in "yield" "yield --by fixture" "history KX-1" "pareto" "trend channel1_rms_codes" "export --csv" \
    "yield --html page.html" "pareto --json"; do
    rc=0
    # shellcheck disable=SC2086 # the query's words are separate arguments
    "$results" $query --db runs.sqlite >out.txt 2>err.txt || rc=$?
    [ "$rc" -eq 2 ] || fail "$query: exit $rc, not 2"
    grep -q '^kx4160-results: --db runs.sqlite: there is no store' err.txt || fail "$query: said $(cat err.txt)"
    [ ! -s out.txt ] || fail "$query: printed an answer: $(cat out.txt)"
    [ ! -e runs.sqlite ] || fail "$query: left a store behind"
    [ ! -e page.html ] || fail "$query: wrote a page"
done

mkdir reports
"$results" ingest reports --db runs.sqlite >/dev/null || fail "ingest into a new store: exit $?"
[ -s runs.sqlite ] || fail "ingest made no store"
"$results" yield --db runs.sqlite >/dev/null || fail "yield of the store ingest made: exit $?"
echo "missing store: ok"
