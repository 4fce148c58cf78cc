#!/bin/sh
# check-imports.sh OBJDUMP PROGRAM: the program must import nothing but the
# system's own DLLs (a static build carries its C++ runtime and zlib inside).
set -eu
objdump=$1 program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports read from $program"; exit 1; }
status=0
for dll in $imports; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
    comctl32.dll|gdiplus.dll|wininet.dll|version.dll|shlwapi.dll|msvcrt.dll|msimg32.dll|\
    urlmon.dll|crypt32.dll|comdlg32.dll|imm32.dll|uxtheme.dll|ws2_32.dll|api-ms-win-*) echo "ok   $dll" ;;
    *) echo "FAIL $dll is not a system DLL"; status=1 ;;
  esac
done
exit $status
