#!/bin/sh
# check-imports.sh OBJDUMP PROGRAM [DELAY_LOADED...]: the program must import
# nothing but the system's own DLLs (a static build carries its C++ runtime and
# zlib inside). DELAY_LOADED names the DLLs it loads at first use instead: the
# same rule holds for them, and none of them may still load at start.
set -eu
objdump=$1 program=$2
shift 2
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports read from $program"; exit 1; }
status=0
is_system() {
  case $(echo "$1" | tr 'A-Z' 'a-z') in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
    comctl32.dll|gdiplus.dll|wininet.dll|version.dll|shlwapi.dll|msvcrt.dll|msimg32.dll|\
    urlmon.dll|crypt32.dll|bcrypt.dll|comdlg32.dll|imm32.dll|uxtheme.dll|ws2_32.dll|api-ms-win-*) return 0 ;;
  esac
  return 1
}
for dll in $imports; do
  if is_system "$dll"; then echo "ok   $dll"; else echo "FAIL $dll is not a system DLL"; status=1; fi
done
for name in "$@"; do
  if ! is_system "$name.dll"; then
    echo "FAIL delay-loaded $name.dll is not a system DLL"; status=1
  elif echo "$imports" | tr 'A-Z' 'a-z' | grep -qx "$name.dll"; then
    echo "FAIL $name.dll loads at start"; status=1
  else
    echo "ok   $name.dll (at first use)"
  fi
done
exit $status
