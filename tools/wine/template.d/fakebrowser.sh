#!/usr/bin/env bash
# fakebrowser.sh PREFIX: registers the stand-in browser engine
# (tools/fakebrowser, OrvBrowserEngine.dll) under the WebBrowser class id in
# a 32-bit Wine prefix, over Wine's own registration, so that OleCreate and
# CoCreateInstance of CLSID_WebBrowser load it.
# fakebrowser.sh --signature PREFIX: prints what the registration depends on,
# for make-template.sh's stamp.
#
# The DLL is referenced in place (by its Z: path), so a rebuilt DLL is used
# at once without remaking the prefix. Default location: the build tree the
# prefix lives in (<build>/wine-template -> <build>/tools/fakebrowser/);
# ORV_FAKEBROWSER_DLL overrides it.
set -euo pipefail
mode=register
if [ "${1:-}" = --signature ]; then mode=signature; shift; fi
prefix=$(realpath -m "$1")
dll=${ORV_FAKEBROWSER_DLL:-$(dirname "$prefix")/tools/fakebrowser/OrvBrowserEngine.dll}
dll=$(realpath -m "$dll")

if [ "$mode" = signature ]; then
  if [ -f "$dll" ]; then echo "fakebrowser $dll"; else echo "fakebrowser absent"; fi
  exit 0
fi
if [ ! -f "$dll" ]; then
  echo "fakebrowser.sh: $dll not built; the prefix keeps Wine's own WebBrowser" >&2
  exit 0
fi

winpath="Z:${dll//\//\\}"
key='HKLM\Software\Classes\CLSID\{8856F961-340A-11D0-A96B-00C04FD705A2}'
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
wine reg add "$key\\InprocServer32" /ve /d "$winpath" /f >/dev/null 2>&1 </dev/null
wine reg add "$key\\InprocServer32" /v ThreadingModel /d Apartment /f >/dev/null 2>&1 </dev/null
wineserver -w
if ! grep -q "OrvBrowserEngine.dll" "$prefix/system.reg"; then
  echo "fakebrowser.sh: registration did not land in $prefix" >&2
  exit 1
fi
