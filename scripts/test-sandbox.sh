# Sourced by the scripts that run test programs (scripts/test.sh, the e2e
# bench): a temporary home, runtime and configuration folder for the run,
# removed when the sourcing script exits, so tests stay away from the real
# home folder and desktop session.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 700 "$sandbox/runtime"
export HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/runtime"
export XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CONFIG_HOME="$sandbox/home/.config"
export XDG_CACHE_HOME="$sandbox/home/.cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# No test may start a sound server by connecting to none; the one test that
# needs a server starts its own on a private socket.
printf 'autospawn = no\n' >"$sandbox/pulse-client.conf"
export PULSE_CLIENTCONFIG="$sandbox/pulse-client.conf"
