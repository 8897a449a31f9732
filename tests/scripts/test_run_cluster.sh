#!/usr/bin/env bash
# The cluster scripts/run keeps survives a crash of the machine: it runs with
# fsync and full-page writes on and has data checksums, also when its
# configuration says otherwise; the throw-away test cluster skips fsync.
set -euo pipefail
. "$(dirname "$0")/common.sh"
export STANDIN_SHOW="fsync full_page_writes data_checksums"
export STANDIN_OUT="$SCRATCH/settings"

run "$SCRATCH/pg" 2>/dev/null
check "a new run cluster: fsync, full_page_writes, data_checksums" \
  "on on on" "$(echo $(cat "$STANDIN_OUT"))"

# Start options outrank the configuration files, so a cluster that was once
# set to skip flushes (or started so by an older script) runs durable now.
printf 'fsync = off\nfull_page_writes = off\n' >> "$SCRATCH/pg/data/postgresql.auto.conf"
run "$SCRATCH/pg" 2>/dev/null
check "a run cluster configured with fsync off starts durable" \
  "on on on" "$(echo $(cat "$STANDIN_OUT"))"

check "the throw-away test cluster keeps fsync off" "off" \
  "$("$ROOT/scripts/with-test-db" sh -c 'psql -d postgres -tAc "SHOW fsync"')"
finish 3
