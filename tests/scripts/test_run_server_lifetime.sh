#!/usr/bin/env bash
# The server scripts/run starts stops when the tool exits, unless it was
# asked to keep it, another run still uses it, or it was running before.
set -euo pipefail
. "$(dirname "$0")/common.sh"
CLUSTER="$SCRATCH/pg"
export STANDIN_OUT="$SCRATCH/out"

status=0
STANDIN_STATUS=3 run "$CLUSTER" 2>/dev/null || status=$?
check "the tool's exit status is the run's" 3 "$status"
check "the server stops with the tool" stopped "$(server_state "$CLUSTER")"

# A kept server is left to whoever started it: later runs leave it running.
for keep in "--keep-server" "JA_KEEP_SERVER=1"; do
  if [ "$keep" = --keep-server ]; then run "$CLUSTER" --keep-server 2>/dev/null
  else JA_KEEP_SERVER=1 run "$CLUSTER" 2>/dev/null; fi
  check "$keep keeps the server" running "$(server_state "$CLUSTER")"
  run "$CLUSTER" 2>/dev/null
  check "a run after $keep leaves the server running" running "$(server_state "$CLUSTER")"
  pg_stop "$CLUSTER"
done

# Two runs at once share the server; the last one out stops it.
STANDIN_WAIT="$SCRATCH/release-a" STANDIN_OUT="$SCRATCH/up-a" run "$CLUSTER" 2>/dev/null & a=$!
wait_for_file "$SCRATCH/up-a"
STANDIN_WAIT="$SCRATCH/release-b" STANDIN_OUT="$SCRATCH/up-b" run "$CLUSTER" 2>/dev/null & b=$!
wait_for_file "$SCRATCH/up-b"
touch "$SCRATCH/release-a"; wait "$a"
check "the first of two runs to end leaves the server to the other" running "$(server_state "$CLUSTER")"
touch "$SCRATCH/release-b"; wait "$b"
check "the last of two runs to end stops the server" stopped "$(server_state "$CLUSTER")"
finish 8
