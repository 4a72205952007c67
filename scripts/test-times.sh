#!/usr/bin/env bash
# Prints the tests of one ctest run by the time each took, slowest first, from the JUnit file
# that `ctest --output-junit <file>` writes (the path is relative to the build dir).
#   bash scripts/test-times.sh build/junit.xml            the whole table
#   bash scripts/test-times.sh build/junit.xml --costs    the lines of tests/TestCosts.txt
set -euo pipefail
file=${1:?usage: test-times.sh <junit.xml> [--costs]}
table=$(grep -o '<testcase [^>]*>' "$file" |
  sed -n 's/.* name="\([^"]*\)".* time="\([0-9.]*\)".*/\2 \1/p' | sort -rn)
if [ "${2:-}" = "--costs" ]; then
  echo "# Seconds a test took in a full run under the sanitizers, slowest first; ctest starts the"
  echo "# costliest first. Remake from a run on two cores: ctest -j2 --output-junit junit.xml, then"
  echo "# bash scripts/test-times.sh build/junit.xml --costs > tests/TestCosts.txt"
  awk '$1 >= 3' <<<"$table"
else
  awk '{ total += $1; printf "%8.2f  %s\n", $1, $2 } END { printf "%8.2f  in all (%d tests)\n", total, NR }' <<<"$table"
fi
