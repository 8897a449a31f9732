#!/usr/bin/env bash
# A first start of scripts/run killed at any moment (the run alone, so what
# it started goes on, or everything it started, as a power loss would)
# leaves a cluster the next run starts on: finished when initdb had
# succeeded, made again otherwise, saying so in one line. A cluster without
# its port file that holds a database is never removed.
set -euo pipefail
. "$(dirname "$0")/common.sh"
export STANDIN_SHOW=server_version_num
export STANDIN_OUT="$SCRATCH/version"
n=0

# killed_run CLUSTER HOW STEP: a first start on CLUSTER in a session of its
# own, killed with SIGKILL at STEP: one of the script's pause points, or
# "initdb" (once initdb has begun to write the data folder). HOW: "run" kills
# the script alone, "all" its whole session.
killed_run() {
  local cluster="$1" how="$2" step="$3" pause="$3" pid
  # Should initdb end before the kill, the run waits where it would write
  # the port file.
  [ "$step" = initdb ] && pause=made
  JA_RUN_PAUSE="$pause" JA_CLUSTER_DIR="$cluster" JA_RUN_TOOL="$STANDIN" \
    setsid "$ROOT/scripts/run" >/dev/null 2>&1 &
  pid=$!
  if [ "$step" = initdb ]; then
    wait_for_file_present "$cluster/data/PG_VERSION"
  else
    wait_for_file_present "$cluster/paused"
  fi
  rm -f "$cluster/paused"
  if [ "$how" = all ]; then kill -KILL -- "-$pid"; else kill -KILL "$pid"; fi
  wait "$pid" 2>/dev/null || true
}

# The port file is one line with a port; the pgpass file one line for it.
files_whole() {
  local port; port="$(cat "$1/port" 2>/dev/null)"
  if [[ "$port" =~ ^[0-9]+$ ]] && [ "$(wc -l < "$1/pgpass")" = 1 ] &&
     [ "$(cut -d: -f1,2 "$1/pgpass")" = "127.0.0.1:$port" ] && [ ! -e "$1/first-start" ]; then
    echo whole
  else
    echo "port file '$port', pgpass names '$(cut -d: -f1,2 "$1/pgpass" 2>/dev/null)'"
  fi
}

# After each kill the next run starts the tool on a whole cluster and says
# what it did.
# Killed during initdb the run may also have got past it before the kill.
for c in "files all remade" "before-initdb run remade" "initdb run remade|finished" "initdb all remade|finished" \
         "made run finished"; do
  read -r step how outcome <<<"$c"
  cluster="$SCRATCH/pg-$n"; n=$((n + 1))
  killed_run "$cluster" "$how" "$step"
  rm -f "$STANDIN_OUT"
  status=0
  run "$cluster" 2>"$SCRATCH/said" || status=$?
  check "killed at $step ($how): the next run starts the tool" "0 yes" \
    "$status $([ -s "$STANDIN_OUT" ] && echo yes || echo no)"
  said="${outcome//remade/создаётся заново}"; said="${said//finished/кластер дописан}"
  check "killed at $step ($how): the next run says the cluster is $outcome, in one line" 1 \
    "$(grep -Ec "^run: первый запуск с кластером .*($said)" "$SCRATCH/said" || true)"
  check "killed at $step ($how): the files are whole" whole "$(files_whole "$cluster")"
done

# A cluster of an older run that lost its port file is finished from its
# pgpass file with the tool's database in it; one that lost both holds a
# database all the same, so it is left as it is and the run says what to do.
cluster="$SCRATCH/pg-data"
run "$cluster" 2>/dev/null
psql_journals() {
  PGPASSFILE="$cluster/pgpass" psql -h 127.0.0.1 -p "$(cat "$cluster/port")" -U admin -d journals -qtAc "$1"
}
pg_start "$cluster" "$(cat "$cluster/port")" "$PG_SCRATCH_OPTIONS"
psql_journals "CREATE TABLE kept (v int); INSERT INTO kept VALUES (7)"
pg_stop "$cluster"
rm "$cluster/port"
status=0
run "$cluster" 2>"$SCRATCH/said" || status=$?
check "only the port file lost: the run starts the tool" 0 "$status"
check "... saying the cluster is finished" 1 "$(grep -c "^run: .*кластер дописан" "$SCRATCH/said" || true)"
pg_start "$cluster" "$(cat "$cluster/port")" "$PG_SCRATCH_OPTIONS"
check "... with the database as it was" 7 "$(psql_journals "SELECT v FROM kept")"
pg_stop "$cluster"
rm "$cluster/port" "$cluster/pgpass"
status=0
run "$cluster" >/dev/null 2>"$SCRATCH/said" || status=$?
check "the port and pgpass files lost: the run stops" 1 "$status"
check "... saying what to do" 1 "$(grep -c "^run: .*оставлен как есть.*JA_CLUSTER_DIR" "$SCRATCH/said" || true)"
check "... and its data stays" yes "$([ -d "$cluster/data/base" ] && [ -f "$cluster/data/PG_VERSION" ] && echo yes || echo no)"
finish 21
