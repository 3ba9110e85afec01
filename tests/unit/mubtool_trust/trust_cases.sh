#!/usr/bin/env bash
# Signed packages through mubtool: the OpenSSL round trip both ways, verify's
# exit codes, and upgrade's refusal before any port is touched.
# usage: trust_cases.sh MUBTOOL MACHINE_SIM OPENSSL CASE
set -u
mubtool=$1
sim=$2
openssl=$3
case_name=$4
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -z "$sim_pid" ] || { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
expect_code() {
  local want=$1 got=$2 what=$3
  [ "$got" -eq "$want" ] || fail "$what: exit code $got, expected $want; stderr: $(cat "$work/err" 2>/dev/null)"
}

# A package, a vendor key pair, and trusted-keys/ holding the public half.
head -c 4096 /dev/urandom >"$work/fw.img"
"$mubtool" pack --id VT2000 --hw H1.0 --sw 2.0 --image "$work/fw.img" -o "$work/fw.mub" || fail pack
"$openssl" genpkey -algorithm ed25519 -out "$work/vendor.pem" 2>/dev/null || fail genpkey
mkdir "$work/keys"
"$openssl" pkey -in "$work/vendor.pem" -pubout -out "$work/keys/vendor.pem" || fail pubout

# The statement a vendor signs, made with standard tools only.
statement() {
  printf 'veltrin-mub-signature 1\nkey: %s\npublic-key: %s\nsha512: %s\n' "$1" \
    "$("$openssl" pkey -in "$2" -pubout -outform DER | tail -c 32 | base64 -w0)" \
    "$(sha512sum "$3" | cut -d' ' -f1)"
}

start_sim() {
  "$sim" --baud 115200 --set programNumber=VT2000 --set hardwareVersion=H1.0 --set softwareVersion=1.0 \
    --dump-image "$work/m.bin" --log "$work/m.log" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/sim.out" ] && break
    sleep 0.05
  done
  [ -s "$work/sim.out" ] || fail "machine-sim did not start: $(cat "$work/sim.err")"
  port=$(head -n1 "$work/sim.out")
}

case $case_name in
openssl-signs)
  statement vendor "$work/vendor.pem" "$work/fw.mub" >"$work/statement"
  "$openssl" pkeyutl -sign -rawin -inkey "$work/vendor.pem" -in "$work/statement" -out "$work/sig.bin" || fail sign
  { cat "$work/statement"; printf 'signature: %s\n' "$(base64 -w0 "$work/sig.bin")"; } >"$work/fw.mub.sig"
  "$mubtool" verify "$work/fw.mub" --trusted-keys "$work/keys" >"$work/out" 2>"$work/err"
  expect_code 0 $? "verify of OpenSSL's signature"
  [ "$(cat "$work/out")" = "signed by vendor" ] || fail "output: $(cat "$work/out")"
  # Another key's signature over the same statement does not pass for vendor's.
  "$openssl" genpkey -algorithm ed25519 -out "$work/other.pem" 2>/dev/null
  "$openssl" pkeyutl -sign -rawin -inkey "$work/other.pem" -in "$work/statement" -out "$work/sig.bin"
  { cat "$work/statement"; printf 'signature: %s\n' "$(base64 -w0 "$work/sig.bin")"; } >"$work/fw.mub.sig"
  "$mubtool" verify "$work/fw.mub" --trusted-keys "$work/keys" >"$work/out" 2>"$work/err"
  expect_code 21 $? "verify of a signature by another key"
  ;;

mubtool-signs)
  "$mubtool" sign "$work/fw.mub" --key "$work/vendor.pem" >"$work/out" 2>"$work/err"
  expect_code 0 $? sign
  head -n4 "$work/fw.mub.sig" >"$work/statement"
  statement vendor "$work/vendor.pem" "$work/fw.mub" | cmp -s - "$work/statement" || fail "statement differs"
  sed -n 's/^signature: //p' "$work/fw.mub.sig" | base64 -d >"$work/sig.bin"
  "$openssl" pkeyutl -verify -rawin -pubin -inkey "$work/keys/vendor.pem" -in "$work/statement" \
    -sigfile "$work/sig.bin" >/dev/null || fail "OpenSSL refuses mubtool's signature"
  # Ed25519 is deterministic: OpenSSL's own signature is the same bytes.
  "$openssl" pkeyutl -sign -rawin -inkey "$work/vendor.pem" -in "$work/statement" | cmp -s - "$work/sig.bin" ||
    fail "OpenSSL signs the statement differently"
  # The check is real: one changed byte of the statement fails in OpenSSL too.
  sed 's/^key: vendor$/key: vendoR/' "$work/statement" >"$work/changed"
  ! "$openssl" pkeyutl -verify -rawin -pubin -inkey "$work/keys/vendor.pem" -in "$work/changed" \
    -sigfile "$work/sig.bin" >/dev/null 2>&1 || fail "OpenSSL accepts a changed statement"
  ;;

verify-exit-codes)
  "$mubtool" sign "$work/fw.mub" --key "$work/vendor.pem" >/dev/null 2>&1 || fail sign
  cp "$work/fw.mub" "$work/unsigned.mub"
  cp "$work/fw.mub" "$work/flipped.mub"
  cp "$work/fw.mub.sig" "$work/flipped.mub.sig"
  printf '\x55' | dd of="$work/flipped.mub" bs=1 seek=100 conv=notrunc 2>/dev/null
  cmp -s "$work/fw.mub" "$work/flipped.mub" && printf '\xaa' | dd of="$work/flipped.mub" bs=1 seek=100 conv=notrunc 2>/dev/null
  mkdir "$work/badkeys" && cp "$work/keys/vendor.pem" "$work/badkeys/" && echo "not a key" >"$work/badkeys/x.pem"
  # package | keys folder | exit code | text on stderr
  while IFS='|' read -r package keys code text; do
    "$mubtool" verify "$work/$package" --trusted-keys "$work/$keys" >"$work/out" 2>"$work/err"
    expect_code "$code" $? "verify $package with $keys"
    grep -qF "$text" "$work/err" "$work/out" || fail "verify $package with $keys: no '$text' in $(cat "$work/err")"
  done <<'TABLE'
fw.mub|keys|0|signed by vendor
unsigned.mub|keys|20|not signed
unsigned.mub|nowhere|20|not signed
flipped.mub|keys|21|SHA-512 differs
fw.mub|nowhere|22|no trusted keys
fw.mub|badkeys|23|x.pem is not an Ed25519 public key
TABLE
  "$mubtool" verify "$work/missing.mub" --trusted-keys "$work/keys" 2>"$work/err"
  expect_code 2 $? "verify of a missing file"
  ;;

sign-refusals)
  "$mubtool" sign "$work/fw.mub" --key "$work/keys/vendor.pem" >/dev/null 2>"$work/err"
  expect_code 23 $? "sign with a public key"
  "$openssl" genpkey -algorithm ed25519 -aes-128-cbc -pass pass:x -out "$work/locked.pem" 2>/dev/null
  "$mubtool" sign "$work/fw.mub" --key "$work/locked.pem" >/dev/null 2>"$work/err"
  expect_code 23 $? "sign with an encrypted key"
  head -c 100 "$work/fw.mub" >"$work/broken.mub"
  "$mubtool" sign "$work/broken.mub" --key "$work/vendor.pem" >/dev/null 2>"$work/err"
  expect_code 3 $? "sign of a damaged package"
  [ ! -e "$work/broken.mub.sig" ] || fail "a damaged package got a signature"
  "$mubtool" sign "$work/fw.mub" --key "$work/vendor.pem" --name 'a/b' >/dev/null 2>"$work/err"
  expect_code 2 $? "sign under a name with a slash"
  ;;

upgrade-refuses-unsigned)
  start_sim
  for keys in keys badkeys; do
    [ "$keys" = badkeys ] && { mkdir "$work/badkeys"; echo junk >"$work/badkeys/k.pem"; }
    "$mubtool" upgrade "$work/fw.mub" --baud 115200 --port "$port" --trusted-keys "$work/$keys" >"$work/out" 2>"$work/err"
    code=$?
    [ "$keys" = keys ] && expect_code 20 $code "upgrade of an unsigned package"
    [ "$keys" = badkeys ] && expect_code 23 $code "upgrade with an unusable key folder"
  done
  "$mubtool" sign "$work/fw.mub" --key "$work/vendor.pem" >/dev/null 2>&1 || fail sign
  printf 'x' >>"$work/fw.mub"
  "$mubtool" upgrade "$work/fw.mub" --baud 115200 --port "$port" --trusted-keys "$work/keys" >"$work/out" 2>"$work/err"
  expect_code 21 $? "upgrade of a package changed after signing"
  sleep 0.2
  [ ! -s "$work/m.log" ] || fail "the machine received bytes: $(head -c 200 "$work/m.log")"
  [ ! -e "$work/m.bin" ] || fail "the machine was flashed"
  ;;

upgrade-signed)
  start_sim
  "$mubtool" sign "$work/fw.mub" --key "$work/vendor.pem" >/dev/null 2>&1 || fail sign
  "$mubtool" upgrade "$work/fw.mub" --baud 115200 --port "$port" --trusted-keys "$work/keys" \
    --log "$work/audit.log" >"$work/out" 2>"$work/err"
  expect_code 0 $? "upgrade of a signed package"
  cmp -s "$work/m.bin" "$work/fw.img" || fail "flashed image differs"
  ! grep -q "not verified" "$work/err" || fail "'not verified' said with trusted keys"
  # The audit trail names the key that vouched for the package.
  grep -q '"signed_by": "vendor"' "$work/audit.log" || fail "signer not in the log: $(cat "$work/audit.log")"
  ;;

upgrade-not-verified)
  start_sim
  "$mubtool" upgrade "$work/fw.mub" --baud 115200 --port "$port" --trusted-keys "$work/nowhere" \
    --log "$work/audit.log" >"$work/out" 2>"$work/err"
  expect_code 0 $? "upgrade without trusted keys"
  grep -q '"signed_by": null' "$work/audit.log" || fail "an unverified package logged as signed: $(cat "$work/audit.log")"
  cmp -s "$work/m.bin" "$work/fw.img" || fail "flashed image differs"
  [ "$(grep -c 'packages are not verified' "$work/err")" -eq 1 ] || fail "notice not said once: $(cat "$work/err")"
  ;;

keys-beside-executable)
  # trusted-keys/ beside mubtool itself is the policy when no option names one.
  mkdir "$work/bin"
  cp "$mubtool" "$work/bin/mubtool"
  cp -r "$work/keys" "$work/bin/trusted-keys"
  "$work/bin/mubtool" verify "$work/fw.mub" >"$work/out" 2>"$work/err"
  expect_code 20 $? "verify of an unsigned package beside trusted keys"
  "$work/bin/mubtool" upgrade "$work/fw.mub" --port /dev/null/none --baud 115200 >"$work/out" 2>"$work/err"
  expect_code 20 $? "upgrade of an unsigned package beside trusted keys"
  "$mubtool" sign "$work/fw.mub" --key "$work/vendor.pem" >/dev/null 2>&1 || fail sign
  "$work/bin/mubtool" verify "$work/fw.mub" >"$work/out" 2>"$work/err"
  expect_code 0 $? "verify of a signed package beside trusted keys"
  ;;

oversized-package)
  # A file over the package bound is refused from its size, unread: a sparse
  # file of 1 GiB costs no memory.
  truncate -s 1G "$work/huge.mub"
  for command in inspect verify upgrade; do
    args=("$work/huge.mub")
    [ "$command" = upgrade ] && args+=(--port /dev/null/none --trusted-keys "$work/keys")
    rss=$(/usr/bin/time -f '%M' "$mubtool" "$command" "${args[@]}" 2>&1 >/dev/null | tail -n1)
    "$mubtool" "$command" "${args[@]}" >/dev/null 2>"$work/err"
    expect_code 3 $? "$command of a file over the bound"
    grep -q "larger than a package can be" "$work/err" || fail "$command: $(cat "$work/err")"
    [ "$rss" -lt 100000 ] || fail "$command: peak RSS $rss KB"
  done
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
