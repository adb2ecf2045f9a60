#!/usr/bin/env bash
# `kx4160-results yield --by day` over generated SQLite stores (1,000,000 and
# 10,000,000 runs by default), beside the same SQL run by the sqlite3 shell
# on the same file: each the best wall time of several runs of the whole
# program, the file in the page cache.
#   bench/results_yield.sh [PATH/TO/kx4160-results] [RUNS...]
# The stores are made once under build/bench-results/ (about 0.2 GB per
# million runs) and kept for the next run; KX_BENCH_TRIES sets the tries.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/results/kx4160-results}
shift $(( $# >= 1 ? 1 : 0 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
tries=${KX_BENCH_TRIES:-7}
[ -x "$program" ] || { echo "no $program: build the bench preset first (kx_build_preset bench)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "no sqlite3 shell (Debian package sqlite3)" >&2; exit 2; }
dir=build/bench-results
mkdir -p "$dir"

# The runs of a line over a year: 80 % of the cards pass at once, 20 % fail
# and pass their retest an hour later, 5 % first meet a bench failure (no
# attempt of the card), one card in a hundred on the simulated card; eight
# fixtures, five operators, ten cards a minute.
generate() {
    local file=$1 runs=$2 cards
    cards=$((runs * 4 / 5))
    rm -f "$file" "$file-wal" "$file-shm"
    # The program makes the store and its schema, so that the file is the
    # store as a bench has it.
    "$program" yield --db "$file" >/dev/null
    sqlite3 "$file" <<SQL
PRAGMA journal_mode = WAL;
PRAGMA synchronous = OFF;
CREATE TEMP TABLE card AS
  WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n + 1 < $cards)
  SELECT n,
         strftime('%Y-%m-%dT%H:%M:%S', '2026-01-01 00:00:00', '+' || (n * 31536 / $cards * 1000 + n % 1000) || ' seconds') AS local,
         CASE WHEN n % 100 = 7 THEN 'sim' ELSE 'maker' END AS backend
  FROM k;
-- kind 0 the first attempt, 1 the retest, 2 the bench failure before them
CREATE TEMP VIEW generated AS
  SELECT n, 0 AS kind, local, backend, CASE WHEN n % 5 = 0 THEN 'FAIL' ELSE 'PASS' END AS verdict,
         NULL AS suspect, 1 AS attempt, CASE WHEN n % 5 = 0 THEN 0 ELSE 1 END AS last_attempt FROM card
  UNION ALL
  SELECT n, 1, strftime('%Y-%m-%dT%H:%M:%S', local, '+3600 seconds'), backend, 'PASS', NULL, 2, 1 FROM card WHERE n % 5 = 0
  UNION ALL
  SELECT n, 2, strftime('%Y-%m-%dT%H:%M:%S', local, '-3600 seconds'), backend, 'FAIL', 'bench', NULL, NULL FROM card WHERE n % 20 = 1;
BEGIN;
INSERT INTO run (uuid, serial, operator, fixture, host, program, backend, card_no, card_base, limits_name,
                 limits_version, limits_sha256, started_at, start_utc, start_offset_minutes, start_day, ended_at,
                 end_utc, end_offset_minutes, verdict, exit_code, error, not_tested, config_sha256, seconds,
                 require_all, suspect, attempt, last_attempt)
  SELECT printf('%08x-%04x-4000-8000-%012x', n, kind, n), printf('KX-%08d', n), 'operator ' || (n % 5),
         'F-0' || (n % 8), 'bench-' || (n % 8), 'kx4160-check 0.1.0', backend, 1, 57344, 'line 3', '2026-12',
         NULL, local || '+08:00', strftime('%Y-%m-%dT%H:%M:%SZ', local, '-8 hours'), 480, substr(local, 1, 10),
         strftime('%Y-%m-%dT%H:%M:%S', local, '+7 seconds') || '+08:00',
         strftime('%Y-%m-%dT%H:%M:%SZ', local, '-8 hours', '+7 seconds'), 480, verdict,
         CASE verdict WHEN 'PASS' THEN 0 ELSE 1 END, NULL, NULL, NULL, 6.5, 0, suspect, attempt, last_attempt
  FROM generated;
COMMIT;
PRAGMA wal_checkpoint(TRUNCATE);
SQL
}

# The best of $tries wall times, in milliseconds, of the command given.
best_ms() {
    local best= t0 t1 ms
    for _ in $(seq "$tries"); do
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        ms=$(( (t1 - t0) / 1000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

for runs in "${sizes[@]}"; do
    file=$dir/yield-$runs.db
    # A store is made again unless a whole generation of it was finished.
    if [ ! -f "$file.generated" ]; then
        start=$SECONDS
        rm -f "$file.generated"
        generate "$file" "$runs"
        touch "$file.generated"
        echo "generated $file: $(sqlite3 "$file" 'SELECT count(*) FROM run') runs, $(du -m "$file" | cut -f1) MB, $((SECONDS - start)) s"
    fi
    stored=$(sqlite3 "$file" 'SELECT count(*) FROM run')
    sql=$("$program" yield --by day --db "$file" --sql)
    # The same answer from both, before either is timed.
    [ "$("$program" yield --by day --db "$file" --json | grep -o '"total":{"runs":[0-9]*')" = \
      "\"total\":{\"runs\":$(sqlite3 "$file" "SELECT count(*) FROM run WHERE backend <> 'sim'")" ] ||
        { echo "the program's total is not the store's count of runs" >&2; exit 1; }
    program_ms=$(best_ms "$program" yield --by day --db "$file")
    shell_ms=$(best_ms sqlite3 "$file" "$sql")
    plan=$(sqlite3 "$file" "EXPLAIN QUERY PLAN $sql" | grep -o 'USING [A-Z ]*INDEX [a-z_]*' | sort -u | paste -sd ';' -)
    awk -v n="$stored" -v p="$program_ms" -v s="$shell_ms" -v plan="$plan" 'BEGIN {
        printf "yield --by day over %d runs: kx4160-results %.1f ms, sqlite3 shell %.1f ms, ratio %.2f (%s)\n",
               n, p, s, p / s, plan }'
done
