#!/usr/bin/env bash
# Fails when two of the given shared libraries define the same strong symbol.
#   scripts/check-unique-exports.sh <library>...
# A build with tests gives every library default visibility, so the test
# programs can reach the internals. A name defined by two libraries would then
# bind every caller, in either library, to whichever copy loads first. Weak
# symbols (inline functions, template instances) are one definition by the
# language's rules and are left out, as are the symbols every linker adds.
set -euo pipefail

symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
for library in "$@"; do
  nm -D --defined-only "$library" |
    awk -v lib="$(basename "$library")" '$2 ~ /^[TDBR]$/ { print $3 "\t" lib }' >>"$symbols"
done
duplicates=$(
  grep -Ev '^(_init|_fini|_edata|_end|__bss_start)'$'\t' "$symbols" |
    sort | awk -F '\t' '
      $1 == name { libs = libs " " $2; count++; next }
      { if (count > 1) print name ":" libs; name = $1; libs = $2; count = 1 }
      END { if (count > 1) print name ":" libs }'
)
if [ -n "$duplicates" ]; then
  echo "Symbols defined by more than one library:"
  echo "$duplicates" | c++filt
  exit 1
fi
echo "$# libraries, no symbol defined twice"
