#!/usr/bin/env bash
# Runs a private Prosody (scripts/prosody/lumo-im.cfg.lua) on 127.0.0.1 with
# its own data folder, ports and the test certificate.
#   scripts/prosody-test.sh start  <folder> <client port> <https port>
#   scripts/prosody-test.sh adduser <folder> <account> <password>
#   scripts/prosody-test.sh addusers <folder> <password> <account>...
#   scripts/prosody-test.sh mkroom <folder> <room id> [owner account]
#   scripts/prosody-test.sh hidejids <folder> <room id>
#   scripts/prosody-test.sh stop   <folder>
# "start" writes <folder>/prosody.cfg.lua, starts the server in the
# background (its process id in <folder>/server.pid) and returns once the
# client port answers. "stop" ends that process only.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
domain="im.lumo.test"
muc="conference.$domain"
command="${1:-}"
folder="${2:-}"
[ -n "$command" ] && [ -n "$folder" ] || { sed -n '2,12p' "$0"; exit 2; }
config="$folder/prosody.cfg.lua"

ctl() { prosodyctl --config "$config" "$@"; }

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
    -e "s|@RUN_AS_ROOT@|$run_as_root|g" "$root/scripts/prosody/lumo-im.cfg.lua" >"$config"
  prosody --config "$config" -F >"$folder/stdout.log" 2>&1 &
  echo $! >"$folder/server.pid"
  # Up to a minute, as long as the tests wait for any event: a busy machine
  # may take many seconds to start it.
  for _ in $(seq 1 600); do
    if ! kill -0 "$(cat "$folder/server.pid")" 2>/dev/null; then
      echo "prosody-test.sh: the server ended at start:" >&2
      cat "$folder/stdout.log" "$folder/prosody.err" >&2 2>/dev/null || true
      exit 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$c2s_port") 2>/dev/null && [ -S "$folder/prosody.sock" ]; then
      exit 0
    fi
    sleep 0.1
  done
  echo "prosody-test.sh: the server did not open port $c2s_port" >&2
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
  [ -f "$folder/server.pid" ] || exit 0
  pid="$(cat "$folder/server.pid")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$folder/server.pid"
  ;;
*)
  sed -n '2,12p' "$0"
  exit 2
  ;;
esac
