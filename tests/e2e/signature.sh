#!/usr/bin/env bash
# The sample installer signed after it is built, with real Authenticode signatures (osslsigncode and a
# throwaway certificate), under Wine. Signed, it verifies, inspect reports the signature, /S installs
# it and its Uninstall.exe removes it; with a nested second signature the same. Bytes appended after
# the signature, or a package byte changed after signing (which breaks the signature too), are
# damage: exit code 1 and nothing written. Built with --sign (by the native eapack, which runs the
# signing tool), the installer verifies, and so does the Uninstall.exe it installs, which keeps its
# data in Uninstall.dat and removes both; a sign command that fails leaves no installer. The signing
# tools run on the build machine, which a test inside Wine cannot start: hence a script.
#   bash signature.sh EAPACK_EXE STUB_EXE SAMPLE_DIR NATIVE_EAPACK
# Run by ctest in the Windows build, in the Wine prefix and display of scripts/wine-test.sh.
set -euo pipefail
: "${WINEPREFIX:?run it through scripts/wine-test.sh}"
eapack=$1
stub=$2
sample=$3
native=$4
[ -x "$native" ] || { echo "FAILED: no native eapack at $native (build the native preset first)"; exit 1; }
product="Sample EA"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
programs=("$WINEPREFIX/drive_c/Program Files (x86)/$product" "$WINEPREFIX/drive_c/Program Files/$product")
work=$(mktemp -d "${TMPDIR:-/tmp}/eapack-e2e-signature.XXXXXX")
windows() { echo "Z:${1//\//\\}"; }

remove_product() {
  wine reg delete "$key" /f /reg:32 >/dev/null 2>&1 </dev/null || true
  rm -rf "${programs[@]}" "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
}
trap 'remove_product; rm -rf "$work"' EXIT
remove_product

fail() {
  echo "FAILED: $*"
  echo "--- log"
  cat "$work/run.log" 2>/dev/null || true
  exit 1
}

# Runs a Windows program; prints its exit code.
run() {
  local code=0
  timeout 120 wine "$@" </dev/null >"$work/run.out" 2>&1 || code=$?
  echo "$code"
}

verify_path() { osslsigncode verify -in "$1" -CAfile "$work/cert.pem" >"$work/verify.out" 2>&1; }
verify() { verify_path "$work/$1"; }

wine "$eapack" build "$(windows "$sample/eapack.toml")" -o "$(windows "$work/setup.exe")" --stub "$(windows "$stub")" \
  </dev/null >"$work/build.out" 2>&1 || { cat "$work/build.out"; fail "eapack could not build the installer"; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test Vendor" -keyout "$work/key.pem" \
  -out "$work/cert.pem" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.p12" -passout pass:test
osslsigncode sign -pkcs12 "$work/cert.p12" -pass test -h sha256 -in "$work/setup.exe" -out "$work/signed.exe" \
  >/dev/null
osslsigncode sign -nest -pkcs12 "$work/cert.p12" -pass test -h sha1 -in "$work/signed.exe" -out "$work/nested.exe" \
  >/dev/null
verify signed.exe || { cat "$work/verify.out"; fail "the signed installer does not verify"; }
verify nested.exe || { cat "$work/verify.out"; fail "the installer with a nested signature does not verify"; }
grep -q "Number of verified signatures: 2" "$work/verify.out" || fail "the nested signature is not there"
size() { stat -c %s "$work/$1"; }
echo "signing added $(($(size signed.exe) - $(size setup.exe))) bytes to the $(size setup.exe) of the installer," \
  "the nested signature $(($(size nested.exe) - $(size signed.exe))) more"

# Damaged copies of the signed installer: bytes after the signature, and a byte of the package's
# fields changed (the package starts at the offset stored at 136).
cp "$work/signed.exe" "$work/junk.exe"
printf 'junk' >>"$work/junk.exe"
cp "$work/signed.exe" "$work/changed.exe"
at=$(($(od -An -tu4 -j136 -N4 "$work/changed.exe") + 100))
byte=$(od -An -tu1 -j"$at" -N1 "$work/changed.exe")
printf '%b' "\\0$(printf '%03o' $((byte ^ 1)))" | dd of="$work/changed.exe" bs=1 seek="$at" conv=notrunc status=none
! verify changed.exe || fail "osslsigncode still verifies the installer with a changed byte"

code=$(run "$eapack" inspect "$(windows "$work/signed.exe")")
[ "$code" = 0 ] || { cat "$work/run.out"; fail "inspect ended with $code on the signed installer"; }
grep -qx "Signature: $(($(size signed.exe) - ($(size setup.exe) + 7) / 8 * 8)) bytes after the package, 1 entry" \
  <(tr -d '\r' <"$work/run.out") || { cat "$work/run.out"; fail "inspect does not report the signature"; }

# Inspect names each signer and its digest, nested signatures too, says that nothing is verified and
# shows the version resource that the build wrote.
inspect_prints() {
  local file=$1 code line
  shift
  code=$(run "$eapack" inspect "$(windows "$file")")
  [ "$code" = 0 ] || { cat "$work/run.out"; fail "inspect ended with $code on $file"; }
  for line in "$@"; do
    grep -qxF -- "$line" <(tr -d '\r' <"$work/run.out") ||
      { cat "$work/run.out"; fail "inspect of $file does not print: $line"; }
  done
}
unverified="not verified (the certificate chain is the signing tool's to check)"
version=("Version resource: file version 1.2.37.0" "  ProductName: Sample EA" "  CompanyName: Example Trading Tools")
inspect_prints "$work/signed.exe" "  1 signature, $unverified" "  signed by CN=Test Vendor; digest sha256" "${version[@]}"
inspect_prints "$work/nested.exe" "  2 signatures, $unverified" "  signed by CN=Test Vendor; digest sha256" \
  "  nested, signed by CN=Test Vendor; digest sha1"
code=$(run "$eapack" inspect --json "$(windows "$work/nested.exe")")
if ! { [ "$code" = 0 ] && grep -q '"verified": false' "$work/run.out" &&
  [ "$(grep -c '"signer": "CN=Test Vendor"' "$work/run.out")" = 2 ] &&
  grep -q '"file_version": "1.2.37.0"' "$work/run.out"; }; then
  cat "$work/run.out"
  fail "inspect --json does not name both signers and the version resource"
fi
echo "inspect names the signers and shows the version resource"

mkdir -p "$work/terminal"
terminal=$(windows "$work/terminal")

refused() {
  local installer=$1 why=$2
  local code
  code=$(run "$work/$installer" /S "/TERMINAL=$terminal" "/LOG=$(windows "$work/run.log")")
  [ "$code" = 1 ] || fail "$installer: exit code $code instead of 1"
  grep -qF "$why" "$work/run.log" || fail "$installer: the log does not say \"$why\""
  [ -z "$(ls -A "$work/terminal")" ] || fail "$installer: wrote into the terminal folder"
  for folder in "${programs[@]}"; do
    [ ! -e "$folder" ] || fail "$installer: made the program folder"
  done
  echo "$installer: refused, nothing written"
}
refused junk.exe "bytes long instead of $(size setup.exe)"
refused changed.exe "the checksum of its fields does not match"

installs_and_uninstalls() {
  local installer=$1 signed_uninstaller=${2:-}
  local code app=
  code=$(run "$work/$installer" /S "/TERMINAL=$terminal" "/LOG=$(windows "$work/run.log")")
  [ "$code" = 0 ] || fail "$installer: /S ended with $code instead of 0"
  cmp -s "$sample/MQL4/Experts/SampleTrend.ex4" "$work/terminal/MQL4/Experts/SampleTrend.ex4" ||
    fail "$installer: the expert is not installed"
  for folder in "${programs[@]}"; do
    [ -f "$folder/Uninstall.exe" ] && app=$folder
  done
  [ -n "$app" ] || fail "$installer: no Uninstall.exe in the program folder"
  inspect_prints "$app/Uninstall.exe" "${version[@]}"
  if [ -n "$signed_uninstaller" ]; then
    verify_path "$app/Uninstall.exe" || { cat "$work/verify.out"; fail "$installer: the installed Uninstall.exe does not verify"; }
    [ -f "$app/Uninstall.dat" ] || fail "$installer: no Uninstall.dat beside the signed Uninstall.exe"
    inspect_prints "$app/Uninstall.exe" "Uninstaller of Sample EA v1.2, build 37"
    echo "$installer: the installed Uninstall.exe verifies; its data are in Uninstall.dat"
  fi
  code=$(run "$app/Uninstall.exe" /S "/LOG=$(windows "$work/run.log")")
  [ "$code" = 0 ] || fail "$installer: Uninstall.exe /S ended with $code instead of 0"
  [ ! -e "$work/terminal/MQL4/Experts/SampleTrend.ex4" ] || fail "$installer: the expert is still installed"
  ! wine reg query "$key" /reg:32 >/dev/null 2>&1 </dev/null || fail "$installer: the uninstall entry stays"
  # The uninstaller removes itself and its folder once it has ended.
  for _ in $(seq 60); do
    [ -e "$app" ] || break
    sleep 1
  done
  [ ! -e "$app" ] || fail "$installer: the program folder stays"
  echo "$installer: installed and uninstalled"
}
installs_and_uninstalls signed.exe
installs_and_uninstalls nested.exe

# Built with --sign: the command signs the uninstaller program, then the installer. The password
# comes from the environment, as in a build pipeline.
sign="osslsigncode sign -pkcs12 '$work/cert.p12' -pass \"\$SIGN_PASS\" -h sha256 -in {file} -out {out}"
SIGN_PASS="test" "$native" build "$sample/eapack.toml" -o "$work/built-signed.exe" --stub "$stub" --sign "$sign" \
  </dev/null >"$work/build.out" 2>&1 || { cat "$work/build.out"; fail "eapack build --sign failed"; }
verify built-signed.exe || { cat "$work/verify.out"; fail "the installer built with --sign does not verify"; }
echo "the signed uninstaller added $(($(size built-signed.exe) - $(size signed.exe))) bytes to the signed installer"
inspect_prints "$work/built-signed.exe" "  signed by CN=Test Vendor; digest sha256"
grep -q "^Uninstaller: signed at the build (" <(tr -d '\r' <"$work/run.out") ||
  { cat "$work/run.out"; fail "inspect does not show the signed uninstaller"; }
installs_and_uninstalls built-signed.exe signed-uninstaller

# A sign command that fails fails the build with its output, and leaves the old output as it was.
cp "$work/setup.exe" "$work/kept.exe"
code=0
"$native" build "$sample/eapack.toml" -o "$work/kept.exe" --stub "$stub" \
  --sign "osslsigncode sign -pkcs12 '$work/missing.p12' -pass x -in {file} -out {out}" \
  </dev/null >"$work/build.out" 2>&1 || code=$?
[ "$code" = 1 ] || { cat "$work/build.out"; fail "a failing sign command: exit code $code instead of 1"; }
grep -q "The sign command failed on the uninstaller program (exit status" "$work/build.out" ||
  { cat "$work/build.out"; fail "a failing sign command: no message naming it"; }
grep -q "missing.p12" "$work/build.out" || { cat "$work/build.out"; fail "a failing sign command: its output is not shown"; }
cmp -s "$work/setup.exe" "$work/kept.exe" || fail "a failing sign command changed the existing output"
leftovers=$(find "$work" -maxdepth 1 -name 'kept.exe?*')
[ -z "$leftovers" ] || fail "a failing sign command left files behind: $leftovers"
echo "a failing sign command fails the build and leaves nothing"
