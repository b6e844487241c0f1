#!/usr/bin/env bash
# Runs a private Prosody (scripts/prosody/lumo-im.cfg.lua) on 127.0.0.1 with
# its own data folder, ports and the test certificate.
#   scripts/prosody-test.sh start  <folder> <client port> <https port> [owner]
#   scripts/prosody-test.sh adduser <folder> <account> <password>
#   scripts/prosody-test.sh addusers <folder> <password> <account>...
#   scripts/prosody-test.sh mkroom <folder> <room id> [owner account]
#   scripts/prosody-test.sh hidejids <folder> <room id>
#   scripts/prosody-test.sh stop   <folder>
# "start" writes <folder>/prosody.cfg.lua (with the modules a test put in
# <folder>/plugins enabled on the host), starts the server in the
# background (its process id in <folder>/server.pid) and returns once the
# server listens on both ports. A port another program listens on, or that
# the server could not open, stops the server again and exits with 3, so that
# the caller can pick other ports. A server not ready within a minute is
# stopped with the reason and its log on standard error. Given the process
# id of an owner (the test that uses the server), the server is stopped once
# that process ends, also when it was killed and could not stop it itself.
# "stop" ends that process only.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
domain="im.lumo.test"
muc="conference.$domain"
command="${1:-}"
folder="${2:-}"
[ -n "$command" ] && [ -n "$folder" ] || { sed -n '2,19p' "$0"; exit 2; }
config="$folder/prosody.cfg.lua"

ctl() { prosodyctl --config "$config" "$@"; }

# The inodes of the TCP sockets listening on port $1, on any address, IPv4 or
# IPv6: clients reach "localhost", which may be either.
listeners() {
  awk -v port="$(printf ':%04X' "$1")" \
    '$4 == "0A" && substr($2, length($2) - 4) == port { print $10 }' /proc/net/tcp /proc/net/tcp6 2>/dev/null || true
}

# The inodes of the sockets process $1 has open.
sockets_of() {
  find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | sed 's/^socket:\[\(.*\)\]$/\1/' || true
}

# Whether process $1 listens on every port after it: "held", "waiting", or
# "taken <port>" when another program listens there (the server cannot, and
# a client would reach that program instead).
port_state() {
  local pid="$1" port inodes own state=held
  shift
  for port in "$@"; do
    inodes="$(listeners "$port")"
    # Read after the listeners: a socket the server opens in between is only
    # missing from them, never taken for another program's.
    own="$(sockets_of "$pid")"
    if [ -z "$inodes" ]; then
      state=waiting
    elif [ -n "$(comm -23 <(sort <<<"$inodes") <(sort <<<"$own"))" ]; then
      echo "taken $port"
      return
    fi
  done
  echo "$state"
}

# Prosody appends to its logs, and a caller whose start failed on a taken
# port starts again in the same folder on other ports: only what a log gained
# since this start counts. size_of gives a log's size (0 when missing) before
# the start; logged_since_start prints what both logs gained after it.
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
err_start=0
log_start=0
logged_since_start() {
  tail -c "+$((err_start + 1))" "$folder/prosody.err" 2>/dev/null || true
  tail -c "+$((log_start + 1))" "$folder/prosody.log" 2>/dev/null || true
}

# The first port the server's log says it could not open in this start. A
# port picked as free can be taken before the server binds it, not only by
# another listener but by another program's outgoing connection, which holds
# it as its own address without listening: Prosody then logs "Failed to open
# server port" and runs on without that port.
unopened_port() {
  logged_since_start | sed -n '/Failed to open server port [0-9]* /{s/.*Failed to open server port \([0-9]*\) .*/\1/p;q}'
}

# Why the server is not ready: each port nobody listens on, a missing admin
# socket, and the server's own log.
explain_not_ready() {
  local port
  for port in "$@"; do
    [ -n "$(listeners "$port")" ] || echo "prosody-test.sh: nothing listens on port $port" >&2
  done
  [ -S "$folder/prosody.sock" ] || echo "prosody-test.sh: the admin socket $folder/prosody.sock is missing" >&2
  local log
  for log in prosody.err prosody.log stdout.log; do
    [ -s "$folder/$log" ] || continue
    echo "prosody-test.sh: the server's $log (last 40 lines):" >&2
    tail -n 40 "$folder/$log" >&2
  done
}

stop_server() {
  [ -f "$folder/server.pid" ] || return 0
  local pid
  pid="$(cat "$folder/server.pid")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    # A server a test left hung (SIGSTOP) goes on, so that it can end.
    kill -CONT "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$folder/server.pid"
}

case "$command" in
start)
  c2s_port="$3"
  https_port="$4"
  mkdir -p "$folder/data" "$folder/certs"
  chmod 700 "$folder" "$folder/data"
  run_as_root=false
  [ "$(id -u)" = 0 ] && run_as_root=true
  sed -e "s|@DATA@|$folder|g" -e "s|@C2S_PORT@|$c2s_port|g" -e "s|@HTTP_PORT@|$https_port|g" \
    -e "s|@CERT@|$root/tests/data/xmpp-server.pem|g" -e "s|@KEY@|$root/tests/data/xmpp-server.key|g" \
    -e "s|@RUN_AS_ROOT@|$run_as_root|g" -e "s|^max_archive_query_results = .*|max_archive_query_results = 50|" \
    "$root/scripts/prosody/lumo-im.cfg.lua" >"$config"
  # Modules a test put in <folder>/plugins (mod_<name>.lua) run on the host
  # and the chat room service besides the configuration's own.
  plugins="$(find "$folder/plugins" -maxdepth 1 -name 'mod_*.lua' -printf '"%f"; ' 2>/dev/null | sed 's/mod_\([^"]*\)\.lua/\1/g' || true)"
  if [ -n "$plugins" ]; then
    {
      echo "plugin_paths = { \"$folder/plugins\" }"
      sed "s|^\(  modules_enabled = { \"muc_mam\"\) }|\1; $plugins}|" "$config"
      echo "VirtualHost \"$domain\""
      echo "  modules_enabled = { $plugins}"
    } >"$config.new"
    mv "$config.new" "$config"
  fi
  err_start="$(size_of "$folder/prosody.err")"
  log_start="$(size_of "$folder/prosody.log")"
  prosody --config "$config" -F >"$folder/stdout.log" 2>&1 &
  pid=$!
  echo "$pid" >"$folder/server.pid"
  if [ -n "${5:-}" ]; then
    # Watches the owner for as long as this server runs.
    setsid bash -c 'while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null; do sleep 1; done
      kill -0 "$2" 2>/dev/null && exec "$3" stop "$4"' watch "$5" "$pid" "$0" "$folder" </dev/null >/dev/null 2>&1 &
  fi
  # Up to a minute, as long as the tests wait for any event: a busy machine
  # may take many seconds to start it.
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "prosody-test.sh: the server ended at start:" >&2
      { cat "$folder/stdout.log" 2>/dev/null || true; } >&2
      logged_since_start >&2
      exit 1
    fi
    failed="$(unopened_port)"
    if [ -n "$failed" ]; then
      echo "prosody-test.sh: port $failed is taken by another program; the server says:" >&2
      logged_since_start | grep -m 1 "Failed to open server port" >&2 || true
      stop_server
      exit 3
    fi
    state="$(port_state "$pid" "$c2s_port" "$https_port")"
    case "$state" in
    held) [ -S "$folder/prosody.sock" ] && exit 0 ;;
    taken*)
      echo "prosody-test.sh: port ${state#taken } is taken by another program" >&2
      stop_server
      exit 3
      ;;
    esac
    sleep 0.1
  done
  echo "prosody-test.sh: the server did not get ready on ports $c2s_port and $https_port within a minute" >&2
  explain_not_ready "$c2s_port" "$https_port"
  stop_server
  exit 1
  ;;
adduser)
  ctl register "$3" "$domain" "$4" >/dev/null
  ;;
addusers)
  # Many accounts through one console session (one prosodyctl start each
  # would take about a second per account).
  password="$3"
  shift 3
  for account in "$@"; do
    printf 'user:create("%s@%s", "%s")\n' "$account" "$domain" "$password"
  done | ctl shell >/dev/null
  for account in "$@"; do
    [ -f "$folder/data/im%2elumo%2etest/accounts/$account.dat" ] || { echo "prosody-test.sh: $account not created" >&2; exit 1; }
  done
  ;;
mkroom)
  ctl shell "muc:create('$3@$muc')" >/dev/null
  if [ -n "${4:-}" ]; then
    ctl shell "muc:room('$3@$muc'):set_affiliation(true, '$4@$domain', 'owner')" >/dev/null
  fi
  ;;
hidejids)
  # Only moderators see the members' real addresses.
  ctl shell "muc:room('$3@$muc'):set_whois('moderators')" >/dev/null
  ;;
stop)
  stop_server
  ;;
*)
  sed -n '2,19p' "$0"
  exit 2
  ;;
esac
