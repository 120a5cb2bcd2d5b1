#!/usr/bin/env bash
# Runs the end-to-end tests in a Wine prefix of their own (code page 936): first
# with drive D: mapped to a fresh folder, then once without a drive D:. Then the
# installation and uninstallation round trip runs in a 64-bit prefix, and the
# wizard's texts are checked in prefixes of an English (1252) and a Traditional
# Chinese (950) system. Pictures of the pages are left in build/tests/e2e/screens
# as PNG files.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
exe=$build/tests/e2e/e2e_test.exe
prefix=$build/wine/e2e-prefix
# The prefixes' Wine servers and X displays end with the script, also when a
# run fails or the script is interrupted.
used=()
trap '[ ${#used[@]} = 0 ] || "$top/scripts/wine-end" "${used[@]}" >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# run LIMIT args...: a run that has not ended after LIMIT seconds is ended here,
# well inside the test's own limit, and the prefix's programs are listed.
run() {
  local limit=$1 rc=0
  shift
  used+=("$prefix")
  # In the background and waited for, so that an interruption is handled at
  # once (timeout runs in a process group of its own, which a Ctrl-C misses).
  timeout -k 10 "$limit" "$top/scripts/wine-run" --prefix "$prefix" "$exe" "$@" &
  wait $! || rc=$?
  if [ $rc = 124 ] || [ $rc = 137 ]; then
    echo "run-e2e: no end after $limit s; the programs of the prefix:" >&2
    ps -eo pid,etime,args | grep -F -i '.exe' | grep -v grep >&2 || true
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  fi
  return $rc
}

# map_d FOLDER: drive D: of the prefix becomes a fresh FOLDER.
map_d() {
  rm -rf "$1"
  mkdir -p "$1"
  rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/d::"
  ln -s "$1" "$prefix/dosdevices/d:"
}

export E2E_CODE_PAGE=936   # the tests check that the prefix has it
run 540 --gtest_list_tests >/dev/null   # makes the prefix on first use
map_d "$build/wine/e2e-d"
status=0
run 780 --gtest_filter='-NoDriveD.*' || status=1
rm -f "$prefix/dosdevices/d:"
run 150 --gtest_filter='NoDriveD.*' || status=1

# The installation and the uninstaller's round trip on 64-bit Windows: a win64
# prefix of its own, with its own drive D:.
prefix=$build/wine/e2e64-prefix
export WINE_RUN_ARCH=win64
if run 540 --gtest_list_tests >/dev/null; then
  map_d "$build/wine/e2e64-d"
  run 300 --gtest_filter='Win64Test.*' || status=1
else
  status=1
fi
unset WINE_RUN_ARCH

# Other systems: only the wizard's texts, with one installation each.
for system in 1252:en_US.UTF-8 950:zh_TW.UTF-8; do
  export E2E_CODE_PAGE=${system%%:*} WINE_RUN_LANG=${system#*:}
  prefix=$build/wine/e2e-prefix-$E2E_CODE_PAGE
  if ! run 400 --gtest_list_tests >/dev/null; then status=1; continue; fi
  # Every Windows since Vista carries the font SimSun (宋体), which the wizard's
  # dialogs name and the system's dialog fonts link to; Wine's prefix of an
  # English system has none, so the installed CJK font stands in for it.
  for name in SimSun 宋体; do
    timeout -k 10 60 "$top/scripts/wine-run" --prefix "$prefix" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v "$name" /t REG_SZ /d "WenQuanYi Zen Hei" /f >/dev/null || echo "run-e2e: no stand-in for $name" >&2
  done
  map_d "$build/wine/e2e-d-$E2E_CODE_PAGE"
  run 300 --gtest_filter='WizardTextTest.*' || status=1
done
unset E2E_CODE_PAGE WINE_RUN_LANG
prefix=$build/wine/e2e-prefix

for bmp in "$build"/tests/e2e/screens/*.bmp; do
  [ -e "$bmp" ] || continue
  /usr/bin/convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp" || true
done
exit $status
