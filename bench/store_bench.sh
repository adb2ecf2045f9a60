#!/usr/bin/env bash
# What storing a run and ingesting reports cost, on this machine's disk:
# Google Benchmark's store_bench (Release build), beside a PostgreSQL 15 of
# its own that pg_virtualenv starts and removes (with fsync on, which its
# clusters leave off: a stored run is on the disk). Prints the medians and
# the store's time against the bare loop of the same prepared statements.
#   bench/store_bench.sh [EXTRA BENCHMARK OPTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kx_need_packages "${KX_BUILD_PACKAGES[@]}" "${KX_TEST_PACKAGES[@]}"
kx_build_preset bench --target store_bench >/dev/null
bench=$PWD/build/bench/bench/store_bench
# Its SQLite files on the build folder's disk, not a tmpfs.
cd build/bench
# The disk's sync time swings with what else the machine writes: the store
# and the bare loop take turns (random interleaving of 7 repetitions each),
# and their medians are compared.
pg_virtualenv -v 15 -o fsync=on "$bench" --benchmark_min_time=0.5 --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_out=store_bench.json --benchmark_out_format=json "$@" >&2
python3 - store_bench.json <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
def ms(name):
    b = runs.get(name)
    if not b or b.get("error_occurred"):
        return None
    scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
store, bare, pg = ms("BM_StoreRunSqlite"), ms("BM_BareInsertsSqlite"), ms("BM_StoreRunPostgres")
print(f"store a run (SQLite, WAL, synchronous=FULL): {store:.3f} ms  (goal <= 1 ms)")
print(f"bare loop of the same prepared statements:   {bare:.3f} ms  -> store / bare = {store / bare:.2f}x (goal <= 1.5x)")
print(f"store a run (PostgreSQL 15, local):          " + (f"{pg:.3f} ms  (goal <= 5 ms)" if pg else "not measured: " + runs["BM_StoreRunPostgres"].get("error_message", "")))
ingest = runs["BM_IngestReports"]
print(f"ingest: {ingest['items_per_second']:.0f} reports/s  (goal >= 2000/s)")
measurements = runs["BM_StoreRunSqlite"].get("measurements")
print(f"(a run: 9 steps, {measurements:.0f} measurements)")
PY
