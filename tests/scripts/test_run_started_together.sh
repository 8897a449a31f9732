#!/usr/bin/env bash
# Two scripts/run started at the same moment on one cluster share one server:
# each opens its tool on it, it stops after the last tool closes, and the
# port and pgpass files stay whole and name the same port. So on a new
# cluster, on a stopped kept one, on one whose port another program holds
# (one run moves the server, the other finds it on the new port), and while
# a third run's tool closes at that moment. A run that ends while another
# starts leaves the server to it.
set -euo pipefail
. "$(dirname "$0")/common.sh"
CLUSTER="$SCRATCH/pg"
export STANDIN_SHOW=port
checks=0
declare -A pid

# start_run NAME: scripts/run in the background; its stand-in writes the
# server's port to up-NAME and stays open until close-NAME appears.
start_run() {
  rm -f "$SCRATCH/up-$1" "$SCRATCH/close-$1"
  STANDIN_WAIT="$SCRATCH/close-$1" STANDIN_OUT="$SCRATCH/up-$1" \
    run "$CLUSTER" >"$SCRATCH/said-$1" 2>/dev/null &
  pid[$1]=$!
}
# wait_up NAME: until the run's tool has connected, or the run has ended.
wait_up() {
  for _ in $(seq 1 600); do
    [ -s "$SCRATCH/up-$1" ] && return 0
    kill -0 "${pid[$1]}" 2>/dev/null || return 0
    sleep 0.1
  done
}
# close_run NAME: closes the run's tool and waits for the run; its exit
# status goes to "closed", what it said to stderr when it failed.
close_run() {
  closed=0
  touch "$SCRATCH/close-$1"
  wait "${pid[$1]}" || closed=$?
  [ "$closed" -eq 0 ] || sed "s/^/run $1: /" "$SCRATCH/said-$1" >&2
}
# The port file is one line with a port; the pgpass file one line for it.
files_whole() {
  local port; port="$(cat "$CLUSTER/port")"
  if [ "$(wc -l < "$CLUSTER/port")" = 1 ] && [[ "$port" =~ ^[0-9]+$ ]] &&
     [ "$(wc -l < "$CLUSTER/pgpass")" = 1 ] &&
     [ "$(cut -d: -f1,2 "$CLUSTER/pgpass")" = "127.0.0.1:$port" ]; then
    echo whole
  else
    echo "port file '$(cat "$CLUSTER/port")', pgpass names '$(cut -d: -f1,2 "$CLUSTER/pgpass")'"
  fi
}

# together WHAT [third]: runs a and b started at once; with "third", run c's
# tool (open already) closes at that moment.
together() {
  local what="$1" third="${2:-}" port
  start_run a; start_run b
  if [ -n "$third" ]; then
    close_run c
    check "$what: run c ends well" 0 "$closed"
    checks=$((checks + 1))
  fi
  wait_up a; wait_up b
  port="$(cat "$CLUSTER/port" 2>/dev/null || true)"
  check "$what: both tools are connected to the server on the port in the port file" \
    "$port $port" "$(cat "$SCRATCH/up-a" 2>/dev/null) $(cat "$SCRATCH/up-b" 2>/dev/null)"
  check "$what: the port and pgpass files are whole" whole "$(files_whole)"
  close_run a
  check "$what: run a ends well" 0 "$closed"
  check "$what: the server stays up for the other tool" running "$(server_state "$CLUSTER")"
  close_run b
  check "$what: run b ends well" 0 "$closed"
  check "$what: the server stops after the last tool closes" stopped "$(server_state "$CLUSTER")"
  checks=$((checks + 6))
}

together "a new cluster"
together "a stopped kept cluster"

old="$(cat "$CLUSTER/port")"
hold listener "$old"
together "its port held by another program"
kill "$holder"; wait "$holder" 2>/dev/null || true; holder=
check "its port held by another program: the server moved" yes \
  "$([ "$(cat "$CLUSTER/port")" != "$old" ] && echo yes || echo no)"
checks=$((checks + 1))

start_run c; wait_up c
together "a third run's tool closing" third

# A run that ends while another is starting waits for it. The test stands
# in for the starting run at its weakest moment: it holds "start.lock" and
# nothing on "run.lock", as a run turning its exclusive "run.lock" into a
# shared one does for a moment; then it takes "run.lock" shared.
lock_waited_for() {
  grep -q -- "-> FLOCK .*:$(stat -c %i "$1") " /proc/locks
}
start_run e; wait_up e
exec 7>>"$CLUSTER/start.lock"
flock 7
touch "$SCRATCH/close-e"
for _ in $(seq 1 600); do
  lock_waited_for "$CLUSTER/start.lock" || ! kill -0 "${pid[e]}" 2>/dev/null && break
  sleep 0.1
done
check "a run ending while another starts waits for it" "waits, server running" \
  "$(lock_waited_for "$CLUSTER/start.lock" && echo waits || echo "does not wait"), server $(server_state "$CLUSTER")"
exec 6>>"$CLUSTER/run.lock"
flock -s 6
flock -u 7
close_run e
check "then it ends well" 0 "$closed"
check "and leaves the server to the starting run" running "$(server_state "$CLUSTER")"
flock -u 6
checks=$((checks + 3))
finish "$checks"
