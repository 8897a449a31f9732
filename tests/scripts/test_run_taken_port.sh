#!/usr/bin/env bash
# The kept cluster's port taken by another program (listening on it, or
# holding it as a connection's local end) does not stop scripts/run: the
# server moves to another free port, the port and pgpass files follow, the
# run says so and the tool connects. The server speaks Russian where the
# system has the Russian locale, also to a client in code page 1251.
set -euo pipefail
. "$(dirname "$0")/common.sh"
CLUSTER="$SCRATCH/pg"
export STANDIN_SHOW="port lc_messages"
export STANDIN_OUT="$SCRATCH/settings"
checks=0

run "$CLUSTER" 2>/dev/null
for kind in listener "connection's local end"; do
  old="$(cat "$CLUSTER/port")"
  hold "$kind" "$old"
  run "$CLUSTER" 2>"$SCRATCH/stderr"
  kill "$holder"; wait "$holder" 2>/dev/null || true
  new="$(cat "$CLUSTER/port")"
  check "port held by a $kind: the server moves to another port" yes \
    "$([ "$new" != "$old" ] && echo yes || echo no)"
  check "port held by a $kind: the tool connects on the new port" "$new" "$(head -1 "$STANDIN_OUT")"
  check "port held by a $kind: the pgpass file names the new port" "127.0.0.1:$new:" \
    "$(cut -d: -f1,2 "$CLUSTER/pgpass"):"
  check "port held by a $kind: the run says so in one line" 1 \
    "$(grep -c "port $old is taken.*127\.0\.0\.1:$new" "$SCRATCH/stderr" || true)"
  checks=$((checks + 4))
done

# The next run uses the new port without a word about ports.
run "$CLUSTER" 2>"$SCRATCH/stderr"
check "a later run keeps the new port" "$new" "$(head -1 "$STANDIN_OUT")"
check "and says nothing of a taken port" 0 "$(grep -c 'is taken' "$SCRATCH/stderr" || true)"
checks=$((checks + 2))

# The throw-away test cluster starts the same way: on a taken port it moves,
# without a word, and it speaks English, which the tests expect.
pg_init "$SCRATCH/scratch" jatest secret >/dev/null
taken="$(pg_free_port)"
hold listener "$taken"
pg_start_moving "$SCRATCH/scratch" "$taken" "$PG_SCRATCH_OPTIONS" 2>"$SCRATCH/stderr"
kill "$holder"; wait "$holder" 2>/dev/null || true
check "the test cluster on a taken port starts on another" yes \
  "$([ "$PG_PORT" != "$taken" ] && pg_running "$SCRATCH/scratch" && echo yes || echo no)"
check "and says nothing" "" "$(cat "$SCRATCH/stderr")"
check "the test cluster speaks English" C.UTF-8 \
  "$("$ROOT/scripts/with-test-db" sh -c 'psql -d postgres -tAc "SHOW lc_messages"')"
checks=$((checks + 3))

if pg_locale_exists ru_RU.UTF-8; then
  check "the server's messages are Russian" ru_RU.UTF-8 "$(sed -n 2p "$STANDIN_OUT")"
  # A client in code page 1251 gets them converted, as the tool does.
  run "$CLUSTER" --keep-server 2>/dev/null
  said="$(PGPASSFILE="$CLUSTER/pgpass" PGCLIENTENCODING=WIN1251 psql -h 127.0.0.1 -p "$new" \
            -U admin -d journals -w -XtAc 'SELECT 1/0' 2>&1 | iconv -f CP1251 -t UTF-8 || true)"
  check "a refused statement is answered in Russian in code page 1251" yes \
    "$(grep -q 'деление на ноль' <<<"$said" && echo yes || echo "no: $said")"
  checks=$((checks + 2))
else
  echo "skipped: the system has no locale ru_RU.UTF-8, so the server speaks English"
  check "without the Russian locale the server speaks as before" C.UTF-8 "$(sed -n 2p "$STANDIN_OUT")"
  checks=$((checks + 1))
fi
finish "$checks"
