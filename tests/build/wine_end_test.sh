#!/usr/bin/env bash
# What the commands start under Wine ends with them:
# - a program run with wine-run leaves its prefix's Wine server and Xvfb
#   display running for the next one (the check below sees them), and
#   wine-end ends both, with the files that named the display;
# - the end-to-end script, interrupted while its program runs, ends the Wine
#   server, the programs and the display of its prefix before it stops.
#   wine_end_test.sh BUILD
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$build/tests/wine-end
prefix=$work/prefix
fail() { echo "wine_end_test: $*" >&2; exit 1; }
trap '"$top/scripts/wine-end" --under "$work" >/dev/null 2>&1 || true' EXIT
mkdir -p "$work"
"$top/scripts/wine-end" --under "$work" >/dev/null 2>&1 || true

# running DIR: the processes of prefixes in DIR ("pid prefix command" lines).
running() { "$top/scripts/wine-end" --list "$1" || true; }

out=$(timeout -k 10 300 "$top/scripts/wine-run" --prefix "$prefix" cmd.exe /c echo ready) || fail "wine-run failed"
[[ $out == *ready* ]] || fail "the program did not run: $out"
left=$(running "$work")
grep -q wineserver <<<"$left" || fail "no Wine server seen after a program (the check sees nothing): $left"
grep -q $'\tXvfb ' <<<"$left" || fail "no Xvfb seen after a program: $left"
"$top/scripts/wine-end" "$prefix" || fail "wine-end reported processes it could not end"
left=$(running "$work")
[ -z "$left" ] || fail "still running after wine-end: $left"
[ ! -e "$prefix.state/xvfb.pid" ] && [ ! -e "$prefix.state/display" ] || fail "wine-end left the display's files"

# The end-to-end script on a stand-in build folder: its test program is a
# program that runs until its window is closed, in a copy of the prefix above.
fake=$work/e2e-build
rm -rf "$fake"
mkdir -p "$fake/tests/e2e" "$fake/wine"
cp -al "$prefix" "$fake/wine/e2e-prefix"
cp "$build/payload/Tarvexion.exe" "$fake/tests/e2e/e2e_test.exe"
cp "$build/payload/Tarvexion.dll" "$fake/tests/e2e/"
# Started as from a terminal: a session of its own, Ctrl-C not ignored (as it is
# for what a script starts in the background).
python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.setsid(); os.execv(sys.argv[1], sys.argv[1:])' \
  "$top/tests/e2e/run-e2e.sh" "$fake" >"$work/e2e.log" 2>&1 &
script=$!
for _ in $(seq 120); do
  grep -q 'e2e_test\.exe' <<<"$(running "$fake")" && break
  kill -0 $script 2>/dev/null || fail "the end-to-end script ended early: $(cat "$work/e2e.log")"
  sleep 0.5
done
grep -q 'e2e_test\.exe' <<<"$(running "$fake")" || fail "the stand-in program never ran: $(cat "$work/e2e.log")"
kill -INT -- -$script   # Ctrl-C: the script's whole process group
for _ in $(seq 120); do kill -0 $script 2>/dev/null || break; sleep 0.5; done
kill -0 $script 2>/dev/null && fail "the end-to-end script did not stop on Ctrl-C"
left=$(running "$fake")
[ -z "$left" ] || fail "the interrupted end-to-end script left running: $left"
echo "wine_end_test: wine-run's server and display ended by wine-end; an interrupted end-to-end run left nothing"
