# Shared by the script tests (sourced): a scratch folder removed at exit with
# any server left in it, a stand-in for the tool that scripts/run starts, a
# program that holds a port, and the checks.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$ROOT/scripts/pgcluster.sh"
# The servers here are the scripts' own, never one named by the caller.
unset PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE
SCRATCH="$(mktemp -d /tmp/ja-scripttest.XXXXXX)"
# As root the server runs as another user, who must reach the cluster.
chmod 755 "$SCRATCH"
failures=0
scratch_cleanup() {
  local d
  [ -z "${holder:-}" ] || kill "$holder" 2>/dev/null || true
  for d in "$SCRATCH"/*/; do [ -d "$d/data" ] && pg_stop "${d%/}"; done
  rm -rf "$SCRATCH"
}
trap scratch_cleanup EXIT

# The stand-in: writes the server's settings named in STANDIN_SHOW (one line
# each) to STANDIN_OUT, waits for the file STANDIN_WAIT when that is set, and
# exits with STANDIN_STATUS. Its arguments are the tool's.
STANDIN="$SCRATCH/standin"
cat > "$STANDIN" <<'STANDIN_EOF'
#!/usr/bin/env bash
set -euo pipefail
port="${1#//127.0.0.1:}"; port="${port%%\\*}"
user="${2#/n}"
args=()
for s in ${STANDIN_SHOW:-server_version}; do args+=(-c "SHOW $s"); done
psql -h 127.0.0.1 -p "$port" -U "$user" -d journals -tA "${args[@]}" > "$STANDIN_OUT"
if [ -n "${STANDIN_WAIT:-}" ]; then
  for _ in $(seq 1 600); do [ -e "$STANDIN_WAIT" ] && break; sleep 0.1; done
fi
exit "${STANDIN_STATUS:-0}"
STANDIN_EOF
chmod 755 "$STANDIN"

# run CLUSTER [scripts/run arguments...]: scripts/run with the stand-in. What
# the run says goes to stderr as usual and, when it fails, to stdout as well,
# so a test that hides its stderr still shows why.
run() {
  local cluster="$1" said status=0; shift
  said="$(mktemp "$SCRATCH/run-said.XXXXXX")"
  JA_CLUSTER_DIR="$cluster" JA_RUN_TOOL="$STANDIN" "$ROOT/scripts/run" "$@" 2>"$said" || status=$?
  cat "$said" >&2
  if [ "$status" -ne 0 ]; then
    echo "scripts/run exited with $status, saying:"
    cat "$said"
  fi
  rm -f "$said"
  return "$status"
}

check() {
  local what="$1" expected="$2" actual="$3"
  if [ "$expected" = "$actual" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what: expected '$expected', got '$actual'"
    failures=$((failures + 1))
  fi
}

server_state() {
  if pg_running "$1"; then echo running; else echo stopped; fi
}

wait_for_file() {
  for _ in $(seq 1 600); do [ -s "$1" ] && return 0; sleep 0.1; done
  echo "FAILED: $1 never appeared"; return 1
}

# hold KIND PORT: a program that holds 127.0.0.1:PORT, as a listener or as the
# local end of a connection to a listener of its own, until it is killed;
# "$SCRATCH/held" appears once it holds it.
hold() {
  rm -f "$SCRATCH/held"
  perl -MSocket -e '
    my ($kind, $port, $ready) = @ARGV;
    socket(my $s, PF_INET, SOCK_STREAM, 0) or die "socket: $!";
    bind($s, pack_sockaddr_in($port, inet_aton("127.0.0.1"))) or die "bind: $!";
    my $peer;
    if ($kind eq "listener") {
      listen($s, 5) or die "listen: $!";
    } else {
      socket($peer, PF_INET, SOCK_STREAM, 0) or die "socket: $!";
      bind($peer, pack_sockaddr_in(0, inet_aton("127.0.0.1"))) or die "bind: $!";
      listen($peer, 5) or die "listen: $!";
      connect($s, getsockname($peer)) or die "connect: $!";
    }
    open(my $f, ">", $ready) or die; close($f);
    sleep 600;' "$1" "$2" "$SCRATCH/held" &
  holder=$!
  wait_for_file_present "$SCRATCH/held"
}
wait_for_file_present() {
  for _ in $(seq 1 600); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "FAILED: $1 never appeared"; return 1
}

finish() {
  echo "$(( $1 - failures )) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
