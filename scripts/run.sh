#!/usr/bin/env bash
# Installs what is missing, builds the client (Release) and starts it from its
# program folder (build/bin), together with the local demo school on
# 127.0.0.1 unless the configuration names a real school.
#   scripts/run.sh              school + client; both stop when the client ends
#   scripts/run.sh --no-demo    the client alone, with build/bin/clientConfig.ini as it is
#   scripts/run.sh --demo-only  the school alone, until Ctrl+C
# The school keeps its data (CA, accounts, passwords, state) in
# ${LUMO_DEMO_DATA:-~/.local/share/lumo-demo}; a second start reuses it.
# Without a session bus the client gets one of its own that ends with it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMO_RUN_BUILD_DIR:-$root/build}"
data="${LUMO_DEMO_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/lumo-demo}"
python=/usr/bin/python3

usage() {
  echo "run.sh: $1" >&2
  sed -n '2,10p' "$0" >&2
  exit 2
}
mode=all
case "${1:-}" in
--no-demo) mode=client ;;
--demo-only) mode=school ;;
"") ;;
*) usage "unknown option: $1" ;;
esac
if [ $# -gt 1 ]; then
  usage "it takes one option at most; not taken: ${*:2}"
fi

jobs="${LUMO_JOBS:-$(nproc)}"
echo "run.sh: the first start builds the client into $build: about 4 minutes on 8 cores, 7 on 2"
echo "        (LUMO_JOBS=<n> limits the parallel jobs; $jobs now). Later starts build only what changed."

"$root/scripts/install-deps.sh"

. "$root/scripts/build-env.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"

bin="$build/bin"
client="$bin/LUMO"
config="$bin/clientConfig.ini"
if [ "$mode" != school ] && [ ! -x "$client" ]; then
  echo "run.sh: the build finished, but the client program ($client) is not there."
  exit 1
fi
if [ "$mode" = all ]; then
  # 0: a real school, 3: none (the demo's keys may go in); anything else is a
  # check that failed, and the file is left alone.
  verdict=0
  "$python" "$root/demo/client_config.py" names-real-school "$config" || verdict=$?
  case "$verdict" in
  0)
    echo "run.sh: $config names a real school; the demo school stays off."
    mode=client
    ;;
  3) ;;
  *)
    echo "run.sh: could not tell whether $config names a real school (above); it was left as it is." >&2
    exit 1
    ;;
  esac
fi

# Sends SIGTERM to a child of this script that still runs and waits for it.
stop_child() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill -TERM "$1"
    wait "$1" 2>/dev/null || true
  fi
}

school_pid=
stop_school() {
  stop_child "$school_pid"
  school_pid=
}

session_pid=
# The session ends the clients on SIGTERM and returns once they (and its
# private bus, if any) have ended.
stop_client() {
  stop_child "$session_pid"
  session_pid=
}
trap 'stop_client; stop_school' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs the client until no program of the folder runs any more (signing out
# starts the client again as a new process). In the background, so that a
# signal to this script is handled at once and not when the client has quit.
run_client() {
  local bus_log="$build/session-bus.log"
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    : >"$bus_log"
    echo "run.sh: no session bus here; the client gets one of its own that ends with it (messages: $bus_log)."
  fi
  "$python" "$root/demo/client_session.py" --bus-log "$bus_log" "$bin" "$client" &
  session_pid=$!
  local status=0
  wait "$session_pid" || status=$?
  session_pid=
  return $status
}

start_school() {
  mkdir -p "$data"
  chmod 700 "$data"
  local console="$data/console.log"
  : >"$console"
  # The school's console (phone codes, teacher answers) shows here and in
  # console.log.
  "$python" -u "$root/demo/school.py" --data "$data" --media-server "$bin/lumo_media_server" \
    > >(tee "$console") 2>&1 &
  school_pid=$!
  for _ in $(seq 1 600); do
    grep -q '^school ready ' "$console" && break
    if ! kill -0 "$school_pid" 2>/dev/null; then
      echo "run.sh: the demo school did not start; its logs are in $data/logs" >&2
      exit 1
    fi
    sleep 0.1
  done
  grep -q '^school ready ' "$console" || { echo "run.sh: the demo school did not get ready" >&2; exit 1; }
}

print_account() {
  "$python" - "$data/school.json" <<'EOF'
import json, sys
school = json.load(open(sys.argv[1], encoding="utf-8"))
student = school["accounts"]["student"]
print("")
print("  Demo school is running (data: %s)" % school["logs"].rsplit("/", 1)[0])
print("  Sign in as:  %s   password: %s" % (student["login"], student["password"]))
print("  (or with phone %s; the code is printed here)" % student["phone"])
print("")
EOF
}

# Whether this machine has somewhere to record sound from: an ALSA capture
# device (what "arecord -l" lists) or a running sound server (PulseAudio or
# PipeWire, which always offer a source). Only files are looked at; nothing is
# started.
has_capture_device() {
  grep -qs 'capture' /proc/asound/pcm && return 0
  [ -n "${PULSE_SERVER:-}" ] && return 0
  local runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
  [ -S "$runtime/pulse/native" ] || [ -S "$runtime/pipewire-0" ] || [ -S /run/pulse/native ]
}

case "$mode" in
school)
  # In the foreground, so that it reads the teacher's commands from this
  # terminal and Ctrl+C reaches it.
  mkdir -p "$data"
  chmod 700 "$data"
  echo "run.sh: starting the demo school; teacher commands (start, say <text>, picture, announce <text>,"
  echo "        agree, mute, unmute, end, status) are read here; Ctrl+C stops the school."
  exec "$python" -u "$root/demo/school.py" --data "$data" --media-server "$bin/lumo_media_server" --console
  ;;
client)
  run_client
  ;;
all)
  start_school
  extra=()
  if ! has_capture_device; then
    extra=(video/micSource=test)
    echo "run.sh: no microphone on this machine; the demo's student sends a test tone (video/micSource=test in $config)."
  fi
  "$python" "$root/demo/client_config.py" write "$data/school.json" "$config" "${extra[@]}"
  print_account
  run_client || true
  echo "run.sh: the client has ended; stopping the demo school."
  ;;
esac
