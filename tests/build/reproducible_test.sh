#!/usr/bin/env bash
# The same source, copied to another folder and built again, gives the same
# setup.exe, payload programs and payload zip, byte for byte; and a setup.exe
# changed by one byte is told apart.
#   reproducible_test.sh BUILD [-DOPTION=VALUE...]   (the options BUILD was configured with)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
shift
work=$build/tests/build/again

"$top/scripts/check-setup" --dir "$work" "$build/setup.exe" "$@"
status=0
for f in payload/uninstall.exe payload/Tarvexion.exe payload/Tarvexion.dll res/payload.zip; do
  if ! cmp "$build/$f" "$work/build/$f"; then
    echo "reproducible_test: $f differs between $build and $work/build" >&2
    status=1
  fi
done

# One byte of a text in it changed: the check must say so.
changed=$work/changed-setup.exe
python3 - "$build/setup.exe" "$changed" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'Korvalend', len(data) // 4)
data[at] ^= 0x20
open(sys.argv[2], 'wb').write(data)
PY
if "$top/scripts/check-setup" --keep --dir "$work" "$changed" "$@"; then
  echo "reproducible_test: a changed setup.exe passed the check" >&2
  status=1
fi
exit $status
