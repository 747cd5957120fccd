#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors), and runs every test
# with CTest. Extra arguments go to ctest (e.g. ./test.sh -L core).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${PICTARO_TEST_BUILD:-$here/build}"
"$here/scripts/setup.sh" "$build" -DPICTARO_WERROR=ON
echo "==> Testing"
cd "$build"
export QT_QPA_PLATFORM=offscreen
set +e
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@" 2>&1 | tee "$build/ctest.log"
status=${PIPESTATUS[0]}
set -e
echo
echo "==> Summary"
grep -E "tests passed|tests failed|Total Test time" "$build/ctest.log" || true
sed -n '/The following tests FAILED/,$p' "$build/ctest.log"
exit "$status"
