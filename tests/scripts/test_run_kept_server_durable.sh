#!/usr/bin/env bash
# A kept server that an older scripts/run started with fsync off (and left
# running) gets the durable settings from the next run by a restart, and
# stays up as a kept server does; while another run uses it, the run says
# so and leaves it as it is.
set -euo pipefail
. "$(dirname "$0")/common.sh"
CLUSTER="$SCRATCH/pg"
export STANDIN_SHOW="fsync full_page_writes"
export STANDIN_OUT="$SCRATCH/settings"

# The cluster made and kept by a run, then started again as the older
# script started it.
run "$CLUSTER" --keep-server 2>/dev/null
pg_stop "$CLUSTER"
pg_start "$CLUSTER" "$(cat "$CLUSTER/port")" "-c fsync=off -c full_page_writes=off"
check "the older script's server runs with fsync off" "fsync = off, full_page_writes = off" \
  "$(PGPASSFILE="$CLUSTER/pgpass" pg_lacking_settings "$(cat "$CLUSTER/port")" admin "$PG_DURABLE_OPTIONS")"

# Another run holds the cluster (its shared lock): the server stays as it is.
exec 8>>"$CLUSTER/run.lock"
flock -s 8
run "$CLUSTER" 2>"$SCRATCH/stderr-shared"
check "while another run uses it, the tool sees the server as it was" "off off" "$(echo $(cat "$STANDIN_OUT"))"
check "and the run says why it is not restarted" yes \
  "$(grep -q 'fsync = off, full_page_writes = off.*another scripts/run uses it' "$SCRATCH/stderr-shared" \
     && echo yes || echo no)"
exec 8>&-

# Alone with it, the run restarts it durable.
run "$CLUSTER" 2>"$SCRATCH/stderr-alone"
check "the tool reads fsync and full_page_writes on" "on on" "$(echo $(cat "$STANDIN_OUT"))"
check "the run says it restarts the server" yes \
  "$(grep -q 'runs with fsync = off, full_page_writes = off; restarting it' "$SCRATCH/stderr-alone" \
     && echo yes || echo no)"
check "the kept server stays running after the run" running "$(server_state "$CLUSTER")"

# A durable server is used as it is, without a word about it.
run "$CLUSTER" 2>"$SCRATCH/stderr-durable"
check "a durable server is not restarted" no \
  "$(grep -q 'restarting\|not restarted' "$SCRATCH/stderr-durable" && echo yes || echo no)"
finish 7
