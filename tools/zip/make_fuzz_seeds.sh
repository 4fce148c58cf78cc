#!/usr/bin/env bash
# Remakes the seed corpus of the zip fuzz target: a handful of small archives
# from Python's zipfile, Info-ZIP zip and bsdtar, one per structure the reader
# knows (stored, deflated, data descriptors, "UT" times, folders, UTF-8 names,
# encryption, bzip2, bytes in front, a comment).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../tests/fuzz/corpus/fuzz_zip}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/t/d"
cd "$work/t"
printf 'start=1001\n[Setting]\nstart=1001\n' > a.ini
printf 'hello hello hello hello\n' > d/b.txt
printf 'x' > 中.txt
touch -d '2021-03-04 05:06:08 UTC' a.ini d/b.txt d 中.txt
export TZ=UTC LANG=C.UTF-8
zip -q "$out/infozip.zip" a.ini d/ d/b.txt 中.txt
zip -q - a.ini d/b.txt | cat > "$out/infozip-streamed.zip"
zip -q -P pw "$out/infozip-password.zip" a.ini
printf 'bzip2 %.0s' $(seq 60) > c.txt
zip -q -Z bzip2 "$out/infozip-bzip2.zip" c.txt d/b.txt
bsdtar -n --format zip -cf "$out/bsdtar.zip" a.ini d/ d/b.txt
/usr/bin/python3 - "$out" <<'PY'
import io, struct, sys, zipfile
out = sys.argv[1]
def zi(name, method=zipfile.ZIP_DEFLATED, extra=b"", system=0, attr=0x20):
    z = zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10))
    z.compress_type, z.extra, z.create_system, z.external_attr = method, extra, system, attr
    return z
ut = struct.pack("<HHBiii", 0x5455, 13, 7, 1600000000, 1600000100, 1500000000)
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as z:
    z.writestr(zi("stored.txt", zipfile.ZIP_STORED, ut), b"stored stored\n")
    z.writestr(zi("deflated.txt"), b"deflated deflated deflated\n")
    z.writestr(zi("dir/", zipfile.ZIP_STORED, attr=0x10), b"")
    z.writestr(zi("\u6570\u636e/../x.txt", system=3, attr=0o100444 << 16), b"")
    z.comment = b"comment"
open(out + "/python.zip", "wb").write(buf.getvalue())
open(out + "/python-prefixed.zip", "wb").write(b"MZ" + bytes(64) + buf.getvalue())
PY
ls -l "$out"
