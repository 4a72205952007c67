#!/usr/bin/env bash
# Prints the tests of one run by the time each took, slowest first.
#   bash scripts/test-times.sh build/junit.xml            the suites (one ctest test each), from
#                                                         the file `ctest --output-junit` writes
#   bash scripts/test-times.sh build/junit.xml --costs    the lines of tests/TestCosts.txt
#   bash scripts/test-times.sh build/tests/results        every test case, from the reports the
#                                                         suites write there
set -euo pipefail
src=${1:?usage: test-times.sh <junit.xml>|<results folder> [--costs]}
if [ -d "$src" ]; then
  table=$(cat "$src"/*.xml | grep -o '<testcase [^>]*>' |
    sed -n 's/.* name="\([^"]*\)".* time="\([0-9.]*\)".* classname="\([^"]*\)".*/\2 \3.\1/p' | sort -rn)
else
  table=$(grep -o '<testcase [^>]*>' "$src" |
    sed -n 's/.* name="\([^"]*\)".* time="\([0-9.]*\)".*/\2 \1/p' | sort -rn)
fi
if [ "${2:-}" = "--costs" ]; then
  echo "# Seconds a suite took in a full run under the sanitizers, slowest first; ctest starts the"
  echo "# costliest first. Remake from a run on two cores (taskset -c 0,1 .ci/run), then"
  echo "# bash scripts/test-times.sh build/junit.xml --costs > tests/TestCosts.txt"
  awk '$1 >= 3' <<<"$table"
else
  awk '{ total += $1; printf "%8.2f  %s\n", $1, $2 } END { printf "%8.2f  in all (%d)\n", total, NR }' <<<"$table"
fi
