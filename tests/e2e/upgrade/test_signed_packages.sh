#!/usr/bin/env bash
# Signed packages in the window. With trusted-keys/ beside the program an
# unsigned package is refused with a box and a package signed by a trusted key
# loads (its signer in the file information caption) and upgrades; without the
# folder both upgrade. Packages are signed with mubtool.exe under Wine, keys
# made with OpenSSL.
source "$(dirname "$0")/upgrade_lib.sh"

FILE_INFO=1001
OPENSSL=$(command -v openssl) || { echo "SKIPPED: openssl not found"; exit 77; }

# Opens a package through the dialog without waiting for success.
choose_package() {  # choose_package <file.mub>
  drv click main "$OPEN_BUTTON"
  drv fill-open open "$(winpath "$1")" 15000 >/dev/null || { echo "FAIL: no open-file dialog"; failures=$((failures + 1)); }
  drv gone open 15000 >/dev/null
}

upgrade_completes() {  # upgrade_completes <what> <image>
  rm -f "$E2E_WORK/machine.bin"
  drv click main $UPGRADE
  wait_panel "$1: upgrade complete" "升级完成！" 120
  wait_file "$E2E_WORK/machine.bin"
  check "$1: flashed image equals the package image" "0" "$(cmp -s "$2" "$E2E_WORK/machine.bin"; echo $?)"
  wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
}

fresh_folder
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")"
make_image "$E2E_WORK/fw.bin" 4096
make_package "$E2E_WORK/signed.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
make_package "$E2E_WORK/unsigned.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
"$OPENSSL" genpkey -algorithm ed25519 -out "$E2E_WORK/vendor.pem" 2>/dev/null
mkdir "$E2E_WORK/trusted-keys"
"$OPENSSL" pkey -in "$E2E_WORK/vendor.pem" -pubout -out "$E2E_WORK/trusted-keys/vendor.pem"
(cd "$E2E_WORK" && wine "$E2E_MUBTOOL" sign signed.mub --key vendor.pem </dev/null >/dev/null 2>&1)
check "mubtool.exe signed the package" "1" "$(grep -c '^key: vendor$' "$E2E_WORK/signed.mub.sig" 2>/dev/null)"
image_sha256=$(sha256sum "$E2E_WORK/fw.bin" | cut -d' ' -f1)

echo "-- trusted-keys/ beside the program"
start_app_and_wait
choose_package "$E2E_WORK/unsigned.mub"
check "unsigned: the box" "升级文件未签名！" "$(drv box main 30000 | head -1)"
screenshot signed_packages_unsigned_refused
drv press main 1 >/dev/null
check "unsigned: the panel" "升级文件未签名！" "$(panel)"
check "unsigned: upgrade button disabled" "0" "$(drv enabled main $UPGRADE)"
check "unsigned: no path shown" "" "$(ctext $FILE_PATH)"

open_package "$E2E_WORK/signed.mub"
check "signed: the signer in the file information caption" "文件信息(签名: vendor)" "$(ctext $FILE_INFO)"
check "signed: the image's SHA-256 under the load's line" "固件SHA-256: $image_sha256" "$(panel | sed -n 2p)"
screenshot signed_packages_signed_loaded
upgrade_completes "signed" "$E2E_WORK/fw.bin"

# A package changed after signing no longer matches its signature.
cp "$E2E_WORK/signed.mub" "$E2E_WORK/changed.mub"
cp "$E2E_WORK/signed.mub.sig" "$E2E_WORK/changed.mub.sig"
printf 'x' >>"$E2E_WORK/changed.mub"
choose_package "$E2E_WORK/changed.mub"
check "changed: the box" "升级文件签名无效！" "$(drv box main 30000 | head -1)"
drv press main 1 >/dev/null
check "changed: the signer is gone from the caption" "文件信息" "$(ctext $FILE_INFO)"
close_app

echo "-- without trusted-keys/"
rm -rf "$E2E_WORK/trusted-keys"
start_app_and_wait
open_package "$E2E_WORK/unsigned.mub"
check "unsigned: no signer shown" "文件信息" "$(ctext $FILE_INFO)"
upgrade_completes "unsigned, no policy" "$E2E_WORK/fw.bin"
open_package "$E2E_WORK/signed.mub"
upgrade_completes "signed, no policy" "$E2E_WORK/fw.bin"
close_app
finish
