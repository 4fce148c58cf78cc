#!/usr/bin/python3
"""make-defaults-zip.py OUT FILE...: the archive of default files the program
unpacks on its first start. Entries are deflated, at the top level, in the
order given, with a fixed time so that builds are reproducible."""
import sys
import zipfile


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, files = argv[1], argv[2:]
    with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in files:
            name = path.replace("\\", "/").rsplit("/", 1)[-1]
            info = zipfile.ZipInfo(name, date_time=(2014, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0x20  # archive bit, as Windows tools write it
            info.create_system = 0
            with open(path, "rb") as f:
                archive.writestr(info, f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
