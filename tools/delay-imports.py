#!/usr/bin/python3
"""delay-imports.py: delay-load import libraries for a mingw-w64 link.

The program should start with only the core system DLLs mapped; the others
(COM, GDI+, WinInet, ...) are loaded by the delay-load helper at their first
call. For each DLL named, this writes libdelay_<dll>.a holding the functions
the scanned objects import from it, and a response file for the compiler
driver that keeps their thunks: GNU ld drops the thunk of an import that is
only called through its __imp_ pointer, and the delay-load IAT entry would
then point nowhere.

usage: delay-imports.py --nm NM --dlltool DLLTOOL --libdir DIR --out DIR
                        --dlls comctl32,ole32,... [--underscore] SCANNED_FILE...
--underscore: the target's C symbols carry a leading underscore (i686).
"""
import argparse
import os
import subprocess
import sys


def nm_symbols(nm, path, undefined):
    args = [nm, "--undefined-only" if undefined else "--defined-only", path]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        name = parts[-1]
        if undefined:
            # A call through the import pointer names __imp_X; a call to a
            # function declared without dllimport names the thunk X.
            names.add(name if name.startswith("__imp_") else "__imp_" + name)
        elif name.startswith("__imp_"):
            names.add(name)
    return names


def export_name(thunk, underscore):
    # i686 symbols carry the C underscore in front; the export does not.
    # dlltool -k then drops the @N of stdcall names for the import itself.
    return thunk[1:] if underscore and thunk.startswith("_") else thunk


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--dlltool", required=True)
    parser.add_argument("--libdir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--dlls", required=True)
    parser.add_argument("--underscore", action="store_true")
    parser.add_argument("scanned", nargs="+")
    args = parser.parse_args()

    wanted = set()
    for path in args.scanned:
        wanted |= nm_symbols(args.nm, path, undefined=True)

    dlls = [d for d in args.dlls.split(",") if d]
    owner = {}
    for dll in dlls:
        for sym in nm_symbols(args.nm, os.path.join(args.libdir, f"lib{dll}.a"), undefined=False):
            owner.setdefault(sym, dll)

    os.makedirs(args.out, exist_ok=True)
    keep = []
    for dll in dlls:
        thunks = sorted(s[len("__imp_"):] for s in wanted if owner.get(s) == dll)
        definition = os.path.join(args.out, f"{dll}.def")
        with open(definition, "w") as f:
            f.write(f"LIBRARY {dll}.dll\nEXPORTS\n")
            for thunk in thunks:
                f.write(export_name(thunk, args.underscore) + "\n")
        library = os.path.join(args.out, f"libdelay_{dll}.a")
        subprocess.run([args.dlltool, "-k", "--input-def", definition, "--dllname", f"{dll}.dll",
                        "--output-delaylib", library], check=True)
        keep += thunks

    with open(os.path.join(args.out, "keep-thunks.rsp"), "w") as f:
        f.write("".join(f"-Wl,--undefined={t}\n" for t in keep))
    return 0


if __name__ == "__main__":
    sys.exit(main())
