#!/usr/bin/env bash
# Runs the end-to-end tests in a Wine prefix of their own: first with drive D:
# mapped to a fresh folder, then once without a drive D:. Pictures of the pages
# are left in build/tests/e2e/screens as PNG files.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
exe=$build/tests/e2e/e2e_test.exe
prefix=$build/wine/e2e-prefix
# run LIMIT args...: a run that has not ended after LIMIT seconds is ended here,
# well inside the test's own limit, and the prefix's programs are listed.
run() {
  local limit=$1 rc=0
  shift
  timeout -k 10 "$limit" "$top/scripts/wine-run" --prefix "$prefix" "$exe" "$@" || rc=$?
  if [ $rc = 124 ] || [ $rc = 137 ]; then
    echo "run-e2e: no end after $limit s; the programs of the prefix:" >&2
    ps -eo pid,etime,args | grep -F -i '.exe' | grep -v grep >&2 || true
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  fi
  return $rc
}

run 540 --gtest_list_tests >/dev/null   # makes the prefix on first use
drive=$build/wine/e2e-d
rm -rf "$drive"
mkdir -p "$drive"
rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/d::"
ln -s "$drive" "$prefix/dosdevices/d:"
status=0
run 780 --gtest_filter='-NoDriveD.*' || status=1
rm -f "$prefix/dosdevices/d:"
run 150 --gtest_filter='NoDriveD.*' || status=1

# The installation and the uninstaller's round trip on 64-bit Windows: a win64
# prefix of its own, with its own drive D:.
prefix64=$build/wine/e2e64-prefix
drive64=$build/wine/e2e64-d
prefix=$prefix64 WINE_RUN_ARCH=win64 run 540 --gtest_list_tests >/dev/null || status=1
rm -rf "$drive64"
mkdir -p "$drive64"
rm -f "$prefix64/dosdevices/d:" "$prefix64/dosdevices/d::"
ln -s "$drive64" "$prefix64/dosdevices/d:"
prefix=$prefix64 WINE_RUN_ARCH=win64 run 300 --gtest_filter='Win64Test.*' || status=1

for bmp in "$build"/tests/e2e/screens/*.bmp; do
  [ -e "$bmp" ] || continue
  /usr/bin/convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp" || true
done
exit $status
