#!/usr/bin/env bash
# The wizard at the display scales 100, 125, 150, 175 and 200 % (96, 120, 144, 168
# and 192 DPI). One Wine prefix serves them all: between the runs its LogPixels
# changes and its programs end, so that the next ones start at the new scale, each
# on an Xvfb screen of a size used at that scale. At each scale the wizard's layout
# is measured in its own process (layout_test), and the uninstaller's progress
# window and retry question in theirs (uninstall_window_test); from 125 % on the real setup.exe's
# pictures and window are checked too (e2e_test; at 100 % the end-to-end run does
# it), and at 150 % an installation is made with the keyboard alone. Pictures of the
# pages are left in build/tests/e2e/screens.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
prefix=$build/wine/dpi-prefix
export WINE_RUN_SCREEN=1024x768
# The prefix's Wine server and X display end with the script, also when a run
# fails or the script is interrupted.
trap '"$top/scripts/wine-end" "$prefix" >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# run LIMIT program args...: a run that has not ended after LIMIT seconds is ended.
run() {
  local limit=$1 rc=0
  shift
  # In the background and waited for, so that an interruption is handled at
  # once (timeout runs in a process group of its own, which a Ctrl-C misses).
  timeout -k 10 "$limit" "$top/scripts/wine-run" --prefix "$prefix" "$@" &
  wait $! || rc=$?
  if [ $rc = 124 ] || [ $rc = 137 ]; then
    echo "run-dpi: no end after $limit s" >&2
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  fi
  return $rc
}

layout=$build/tests/dpi/layout_test.exe
uninstaller=$build/tests/dpi/uninstall_window_test.exe
e2e=$build/tests/e2e/e2e_test.exe
run 540 "$layout" --gtest_list_tests >/dev/null   # makes the prefix on first use
# Drive D: of the prefix, for the installations.
rm -rf "$build/wine/dpi-d" && mkdir -p "$build/wine/dpi-d"
rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/d::"
ln -s "$build/wine/dpi-d" "$prefix/dosdevices/d:"

status=0
for step in 96:1024x768 120:1366x768 144:1920x1080 168:2560x1440 192:3840x2160; do
  dpi=${step%%:*}
  export WINE_RUN_SCREEN=${step#*:}
  echo "run-dpi: $dpi DPI on a screen of $WINE_RUN_SCREEN"
  run 120 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null || status=1
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  LAYOUT_DPI=$dpi run 300 "$layout" --gtest_color=no || status=1
  LAYOUT_DPI=$dpi run 300 "$uninstaller" --gtest_color=no || status=1
  [ "$dpi" = 96 ] && continue
  filter='ScaleTest.*'
  [ "$dpi" = 144 ] && filter="$filter:KeyboardTest.*:UninstallKeyboardTest.*"
  E2E_DPI=$dpi run 600 "$e2e" --gtest_color=no --gtest_filter="$filter" || status=1
done

for bmp in "$build"/tests/e2e/screens/*.bmp; do
  [ -e "$bmp" ] || continue
  /usr/bin/convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp" || true
done
exit $status
