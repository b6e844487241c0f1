#!/usr/bin/env bash
# Runs a program on a virtual X screen of its own:
#   scripts/virtual-screen.sh "<Xvfb arguments>" <program> [arguments...]
# Xvfb picks a free display number itself (-displayfd) and says it once it
# takes clients, so programs started at the same time never race for a
# number, as xvfb-run -a's guess from the lock files does. The server
# listens on its local socket only and ends with the program; the program's
# exit status is the script's.
set -u
server_args=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/lumo-screen.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
mkfifo "$work/display"
# -ac: no cookie to share; the server takes no connection from the network.
# shellcheck disable=SC2086 # the server's arguments are separate words
Xvfb -displayfd 3 -nolisten tcp -ac $server_args 3>"$work/display" 2>"$work/server.log" &
server=$!
number=
exec 4<"$work/display"
read -r -t 60 number <&4 || true
exec 4<&-
if [ -z "$number" ]; then
  echo "virtual-screen.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
