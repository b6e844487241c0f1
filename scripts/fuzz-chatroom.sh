#!/usr/bin/env bash
# Fuzzes msg_bridge's readers of what other chat-room clients send (the
# classroom custom messages, text mentions, member extensions, notifications,
# whole room messages), all readers in parallel, each for the given seconds.
#   scripts/fuzz-chatroom.sh <seconds per reader> [reader ...]
# Builds fuzz_room_readers with clang and libFuzzer (plus ASan and UBSan) into
# build-fuzz/ like scripts/fuzz.sh. Each reader starts from the tests' messages
# (msg_bridge/tests/messages/<reader>) and its kept inputs
# (msg_bridge/fuzz/regressions/<reader>); an input that crashes or breaks what
# the reader must keep is written to that regressions folder, which
# tst_room_reader_replay replays: keep it there once the fault is mended.
# Logs: build-fuzz/fuzz-room-<reader>.log.
set -euo pipefail

seconds="${1:?usage: scripts/fuzz-chatroom.sh <seconds per reader> [reader ...]}"
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/fuzz-lib.sh"
fuzz_prepare fuzz_room_readers

messages="$root/msg_bridge/tests/messages"
if [ $# -eq 0 ]; then
  set -- $(cd "$messages" && ls -d */ | tr -d /)
fi

for reader in "$@"; do
  corpus="$build/fuzz-corpus/room-$reader"
  regressions="$root/msg_bridge/fuzz/regressions/$reader"
  mkdir -p "$corpus" "$regressions"
  cp "$messages/$reader"/* "$corpus/"
  fuzz_start "$reader" "$seconds" "$build/fuzz-room-$reader.log" "$regressions" "$corpus" ROOM_FUZZ_READER="$reader"
done

fuzz_collect fuzz-chatroom.sh "$seconds"
