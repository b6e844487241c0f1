# What the fuzz scripts share; sourced by scripts/fuzz.sh and
# scripts/fuzz-chatroom.sh after they set $root.

# fuzz_prepare <target>: installs clang and libFuzzer when missing, builds
# <target> with them (plus ASan and UBSan) into $build (build-fuzz/ unless
# LUMO_FUZZ_BUILD_DIR says otherwise), sets $fuzzer and the sanitizer options.
fuzz_prepare() {
  build="${LUMO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
  local jobs="${LUMO_JOBS:-$(nproc)}"
  "$root/scripts/install-deps.sh"
  for package in clang-14 libfuzzer-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      sudo_cmd=()
      [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
      "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$package"
    fi
  done
  . "$root/scripts/build-env.sh"
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMO_SANITIZE=ON -DLUMO_FUZZ=ON -DLUMO_PCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target "$1"
  fuzzer="$build/bin/$1"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  fuzz_pids=()
  fuzz_names=()
}

# fuzz_start <name> <seconds> <log> <regressions> <corpus> [VAR=value ...]:
# runs $fuzzer in the background on the corpus and the kept regressions,
# writing what crashes into the regressions folder.
fuzz_start() {
  local name="$1" seconds="$2" log="$3" regressions="$4" corpus="$5"
  shift 5
  (
    cd "$build"
    env "$@" "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=30 -report_slow_units=30 \
      -print_final_stats=1 -artifact_prefix="$regressions/" "$corpus" "$regressions" >"$log" 2>&1
  ) &
  fuzz_pids+=($!)
  fuzz_names+=("$name|$log|$regressions")
}

# fuzz_collect <script name> <seconds>: waits for every started run, prints
# its executions and outcome, and returns 1 when any found a fault.
fuzz_collect() {
  local status=0 index name log regressions result runs
  for index in "${!fuzz_pids[@]}"; do
    IFS='|' read -r name log regressions <<<"${fuzz_names[$index]}"
    if wait "${fuzz_pids[$index]}"; then
      result="no fault found"
    else
      result="FAULT: see $log and $regressions"
      status=1
    fi
    runs=$(grep -h 'stat::number_of_executed_units' "$log" | awk '{print $2}' | tail -1)
    echo "$1: $name: ${runs:-?} runs in $2 s, $result"
  done
  return $status
}
