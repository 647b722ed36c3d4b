#!/usr/bin/env bash
# Test programs started by hand, from their folder, with none of what CTest
# sets (no checkout variables, no display): they find the checkout and a
# display of their own and give the same result as under CTest, nothing
# skipped. One headless program that reads the bundled sample and fixtures,
# one window program.
#   check-by-hand.sh <build folder>
set -uo pipefail
build="$1"
status=0
run() {
  local folder="$1" program="$2" filter="$3" out
  out="$(cd "$build/$folder" && env -i PATH="$PATH" HOME="${HOME:-/tmp}" \
           "./$program" --gtest_brief=1 --gtest_filter="$filter" 2>&1)"
  local code=$?
  if [ "$code" -ne 0 ] || grep -q 'SKIPPED' <<<"$out" || ! grep -q 'PASSED' <<<"$out"; then
    echo "$program by hand (exit $code):"
    echo "$out" | tail -n 20
    status=1
  fi
}
run tools/app nuvratools_batch_tests 'Verification*'
run campaign/shell tide_start_tests '*'
exit $status
