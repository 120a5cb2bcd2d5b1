#!/usr/bin/env bash
# A signed build round trip: a throwaway code-signing certificate, a build
# signed with it, both signatures verified (uninstall.exe as setup.exe carries
# it in its payload), an installation with the signed setup.exe under Wine,
# and the signed setup.exe checked against the source with its own signatures.
#   signing_test.sh BUILD   (BUILD: the build folder, for walkthrough.exe)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$build/tests/build/signing
password='test password'
fail() { echo "signing_test: $*" >&2; exit 1; }

rm -rf "$work/cert" "$work/out" "$work/D"
mkdir -p "$work/cert" "$work/out" "$work/D"
cert=$work/cert

# The certificate: self-signed, for code signing, two days long.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$cert/key.pem" -out "$cert/cert.pem" -days 2 \
  -subj "/CN=Ostrevan test signer" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/signer.pfx" \
  -passout "pass:$password"

# A wrong password fails and leaves the program as it was.
cp "$build/payload/Tarvexion.exe" "$cert/probe.exe"
if SETUP_SIGN_PASSWORD=wrong "$top/scripts/sign-program" --pfx "$cert/signer.pfx" --description probe \
     "$cert/probe.exe" 2>/dev/null; then
  fail "signing with a wrong password succeeded"
fi
cmp -s "$cert/probe.exe" "$build/payload/Tarvexion.exe" || fail "a failed signing changed the program"

# The signed build, in a folder of its own.
cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSETUP_SIGN_PFX="$cert/signer.pfx" >/dev/null
SETUP_SIGN_PASSWORD=$password cmake --build "$work/build" --target setup >/dev/null
setup=$work/build/setup.exe

# verify PROGRAM: an Authenticode SHA-256 signature by the test certificate that fits the program.
verify() {
  local log=$work/out/verify-$(basename "$1").txt
  osslsigncode verify -CAfile "$cert/cert.pem" -in "$1" >"$log" 2>&1 || { cat "$log" >&2; fail "$1: not verified"; }
  grep -q '^Message digest algorithm  : SHA256' "$log" || fail "$1: not signed with SHA-256"
  grep -q 'Subject: /CN=Ostrevan test signer' "$log" || fail "$1: not signed by the test certificate"
}
verify "$setup"
"$top/scripts/pe.py" resource "$setup" FILE 139 >"$work/out/payload.zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$work/out/payload.zip" "$work/out/payload"
verify "$work/out/payload/uninstall.exe"
# An unsigned program does not pass the same check.
if osslsigncode verify -CAfile "$cert/cert.pem" -in "$build/payload/Tarvexion.exe" >/dev/null 2>&1; then
  fail "an unsigned program passed verification"
fi

# Install with the signed setup.exe: the walk through its pages with the default
# answers, in a prefix of its own whose drive D: is a fresh folder.
prefix=$work/prefix
# Its Wine server and X display end with the test, whatever its result.
trap '"$top/scripts/wine-end" "$prefix" >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
timeout -k 10 600 "$top/scripts/wine-run" --prefix "$prefix" "$build/walkthrough.exe" >/dev/null 2>&1 || true
rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/d::"
ln -s "$work/D" "$prefix/dosdevices/d:"
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
WINE_RUN_HEADLESS=1 timeout -k 10 600 "$top/scripts/wine-run" --prefix "$prefix" "$build/walkthrough.exe" \
  "$setup" 'Z:'"${work//\//\\}"'\out' || fail "the installation with the signed setup.exe did not finish"
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
installed="$work/D/Program Files/Ostrevan4.1C"
for f in "$work/out/payload"/*; do
  cmp "$f" "$installed/$(basename "$f")" || fail "$(basename "$f") was not installed as the payload holds it"
done
verify "$installed/uninstall.exe"

# The signed setup.exe is the build of this source, its signatures attached.
"$top/scripts/check-setup" --dir "$work/check" "$setup"
echo "signing_test: signed, verified, installed and checked against the source"
