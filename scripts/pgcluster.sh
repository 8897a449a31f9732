# Private PostgreSQL clusters for the run and test scripts (sourced, not run).
# The server refuses to run as root, so as root the cluster belongs to the
# system user "japg", made on first use.

pg_bindir() {
  local d
  d="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  [ -n "$d" ] || { echo "pgcluster: PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    id japg >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin japg
    echo japg
  else
    id -un
  fi
}

# Runs a command as the cluster's owner.
pg_as_owner() {
  local owner; owner="$(pg_owner)"
  if [ "$(id -un)" = "$owner" ]; then "$@"; else runuser -u "$owner" -- "$@"; fi
}

# pg_port_bindable PORT: whether a server could listen on 127.0.0.1:PORT now,
# tried the way the server does it (address reuse on), so a port that a
# listener holds, or a connection as its local end, counts as taken.
pg_port_bindable() {
  perl -MSocket -e '
    socket(my $s, PF_INET, SOCK_STREAM, 0) or exit 1;
    setsockopt($s, SOL_SOCKET, SO_REUSEADDR, 1) or exit 1;
    bind($s, pack_sockaddr_in($ARGV[0], inet_aton("127.0.0.1"))) or exit 1;
    listen($s, 1) or exit 1;' "$1"
}

# A free port from 20000 up, outside the range the system hands out as the
# local ends of connections (any connection may take one of those at any
# time); from 1024 up when that range leaves nothing above 20000.
pg_free_port() {
  local lo=0 hi=0 base low high count n port
  read -r lo hi 2>/dev/null < /proc/sys/net/ipv4/ip_local_port_range || true
  for base in 20000 1024; do
    # The ports below the range and above it: [base, low) and (high, 65535].
    low=$(( lo > base ? lo : base )); low=$(( low > 65536 ? 65536 : low ))
    high=$(( hi >= base ? hi : base - 1 )); high=$(( high > 65535 ? 65535 : high ))
    count=$(( low - base + 65535 - high ))
    [ "$count" -gt 0 ] && break
  done
  if [ "$count" -le 0 ]; then base=20000; low=65536; high=65535; count=$(( low - base )); fi
  for _ in $(seq 1 200); do
    n=$(( ((RANDOM << 15) | RANDOM) % count ))
    port=$(( n < low - base ? base + n : high + 1 + n - (low - base) ))
    if pg_port_bindable "$port"; then echo "$port"; return 0; fi
  done
  echo "pgcluster: no free port" >&2
  return 1
}

# pg_init DIR USER PASSWORD [INITDB_OPTION...]: a new cluster in DIR/data
# with the user as its superuser, password authentication on 127.0.0.1 only.
pg_init() {
  local dir="$1" user="$2" password="$3" bin owner
  shift 3
  bin="$(pg_bindir)"; owner="$(pg_owner)"
  mkdir -p "$dir/data" "$dir/socket"
  chown "$owner" "$dir" "$dir/data" "$dir/socket"
  chmod 700 "$dir/data"
  local pwfile="$dir/.pwfile"
  ( umask 077; printf '%s\n' "$password" > "$pwfile" )
  chown "$owner" "$pwfile"
  pg_as_owner "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$pwfile" \
    --auth-host=scram-sha-256 --auth-local=scram-sha-256 \
    --encoding=UTF8 --locale=C.UTF-8 "$@" >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; return 1; }
  rm -f "$pwfile"
}

# Start options, not stored in the cluster, so each start decides afresh.
# A cluster whose data is kept runs with the server's durable settings, set
# here so that no configuration file can turn them off; a throw-away one
# skips the flushes, since a crash loses nothing anyone wants back.
PG_DURABLE_OPTIONS="-c fsync=on -c full_page_writes=on"
PG_SCRATCH_OPTIONS="-c fsync=off"

# pg_lacking_settings PORT USER SERVER_OPTIONS: the settings of the server
# on 127.0.0.1:PORT that differ from the "-c name=value" pairs of the
# options, as "fsync = off, ..."; nothing when all match. Fails when the
# server cannot be asked (the password comes from the caller's PGPASSFILE).
pg_lacking_settings() {
  local port="$1" user="$2" options="$3" names=() wanted=() args=() actual i out=""
  set -- $options
  while [ $# -gt 0 ]; do
    if [ "$1" = -c ] && [ $# -gt 1 ]; then
      names+=("${2%%=*}"); wanted+=("${2#*=}"); shift
    fi
    shift
  done
  for i in "${!names[@]}"; do args+=(-c "SHOW ${names[$i]}"); done
  [ ${#args[@]} -gt 0 ] || return 0
  mapfile -t actual < <(PGDATABASE=postgres psql -h 127.0.0.1 -p "$port" -U "$user" -w -XtA "${args[@]}" 2>/dev/null)
  [ ${#actual[@]} -eq ${#names[@]} ] || return 1
  for i in "${!names[@]}"; do
    [ "${actual[$i]}" = "${wanted[$i]}" ] || out="${out:+$out, }${names[$i]} = ${actual[$i]}"
  done
  printf '%s' "$out"
}

# pg_start DIR PORT SERVER_OPTIONS: starts the cluster on 127.0.0.1:PORT, its
# socket in DIR, with PG_DURABLE_OPTIONS or PG_SCRATCH_OPTIONS. Fails with 2,
# saying nothing, when another program holds the port (the server is down
# and the port cannot be bound); on any other failure it shows the server's
# log and fails with 1.
pg_start() {
  local dir="$1" port="$2" options="$3" bin said
  bin="$(pg_bindir)"
  said="$(pg_as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir/socket -c max_connections=200 $options" \
    start 2>&1 >/dev/null)" && return 0
  if ! pg_running "$dir" && ! pg_port_bindable "$port"; then return 2; fi
  printf '%s\n' "$said" >&2
  cat "$dir/server.log" >&2
  return 1
}

# pg_start_moving DIR PORT SERVER_OPTIONS: pg_start, but while another
# program holds the port it tries other free ports; PG_PORT is then the port
# the server listens on.
pg_start_moving() {
  local dir="$1" options="$3" status
  PG_PORT="$2"
  for _ in 1 2 3 4 5; do
    status=0
    pg_start "$dir" "$PG_PORT" "$options" || status=$?
    [ "$status" -eq 2 ] || return "$status"
    PG_PORT="$(pg_free_port)" || return 1
  done
  echo "pgcluster: PostgreSQL found every port it tried taken" >&2
  return 1
}

# pg_locale_exists NAME: whether the system has the locale NAME, asked as
# the server asks when it is given one.
pg_locale_exists() {
  PERL_BADLANG=0 perl -MPOSIX -e 'exit(setlocale(LC_ALL, $ARGV[0]) ? 0 : 1)' "$1" 2>/dev/null
}

pg_running() {
  pg_as_owner "$(pg_bindir)/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}

pg_stop() {
  local dir="$1" bin
  bin="$(pg_bindir)"
  [ -f "$dir/data/postmaster.pid" ] || return 0
  pg_as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}
