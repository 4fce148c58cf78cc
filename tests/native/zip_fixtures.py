#!/usr/bin/python3
"""Builds the ZIP archives the native zip tests read, with Python's zipfile,
Info-ZIP zip and bsdtar, and a manifest of what each entry must extract to.

zip_fixtures.py OUTDIR UTC_OFFSET_SECONDS

OUTDIR/manifest.tsv has one line per entry:
  archive  index  status  name  attributes  write  access  creation  content
status is the expected ZipExtractEntry result (OK, BAD_ENTRY, BAD_PASSWORD);
name is the hex of the sanitised name's UTF-8, "-" when the entry is refused;
attributes in hex; times as FILETIME ticks (UTC), DOS times taken as local
time UTC + UTC_OFFSET_SECONDS; content is a file under OUTDIR holding the
expected bytes, or "-" for folders and refused entries.
"""
import calendar
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

OUT = sys.argv[1]
OFFSET = int(sys.argv[2])
EPOCH = 11644473600
rows = []


def ticks_unix(seconds):
    return (seconds + EPOCH) * 10**7


def ticks_dos(date_time):
    return ticks_unix(calendar.timegm(tuple(date_time) + (0, 0, 0)) - OFFSET)


def expect(archive, index, status, name=None, attributes=0, times=None, content=None):
    cfile = "-"
    if content is not None:
        cfile = "content/%s-%d" % (archive, index)
        with open(os.path.join(OUT, cfile), "wb") as f:
            f.write(content)
    w, a, c = times if times else ("-", "-", "-")
    rows.append([archive, str(index), status, name.encode().hex() if name is not None else "-",
                 "%x" % attributes, str(w), str(a), str(c), cfile])


def text(seed, size):
    rnd = random.Random(seed)
    words = ["orvalia", "zaro", "launcher", "setting", "=", "1", "\n", "[Setting]", "start"]
    out = bytearray()
    while len(out) < size:
        out += rnd.choice(words).encode() + b" "
    return bytes(out[:size])


def noise(seed, size):
    return random.Random(seed).randbytes(size)


def info(name, date_time, system=0, attr=0x20, method=zipfile.ZIP_DEFLATED, extra=b""):
    zi = zipfile.ZipInfo(name, date_time)
    zi.create_system = system
    zi.external_attr = attr
    zi.compress_type = method
    zi.extra = extra
    return zi


def ut(flags, *times, size=None):
    body = bytes([flags]) + b"".join(struct.pack("<i", t) for t in times)
    return struct.pack("<HH", 0x5455, len(body) if size is None else size) + body


# ---------------------------------------------------------------- zipfile

def python_archive():
    name = "python.zip"
    dt = (2020, 5, 6, 7, 8, 10)
    same = text(1, 5000)
    entries = [
        (info("stored.txt", dt, attr=0x21, method=zipfile.ZIP_STORED), same, 0x21),
        (info("deflated.txt", dt), same, 0x20),
        (info("empty.txt", dt, method=zipfile.ZIP_STORED), b"", 0x20),
        (info("empty-deflated.txt", dt), b"", 0x20),
        (info("dir1/", dt, attr=0x10, method=zipfile.ZIP_STORED), None, 0x10),
        (info("dir1/dir2/file.txt", dt, attr=0x26), text(2, 700), 0x26),
        (info("big.bin", dt), noise(3, 150000) + text(4, 150000), 0x20),
        (info("zeros.bin", dt), bytes(2 * 1024 * 1024), 0x20),
        (info("unix-ro.txt", dt, system=3, attr=0o100444 << 16), b"read only\n", 0x21),
        (info("unix-rw.txt", dt, system=3, attr=0o100644 << 16), b"read write\n", 0x20),
        (info("unixdir/", dt, system=3, attr=0o40755 << 16, method=zipfile.ZIP_STORED), None, 0x30),
        (info("dos-epoch.txt", (1980, 1, 1, 0, 0, 0)), b"1980\n", 0x20),
        # A folder known only by its trailing separator (as jar tools write).
        (info("bare-dir/", dt, attr=0, method=zipfile.ZIP_STORED), None, 0x10),
    ]
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        for i, (zi, data, attributes) in enumerate(entries):
            z.writestr(zi, data if data is not None else b"")
            t = ticks_dos(zi.date_time)
            expect(name, i, "OK", zi.filename, attributes, (t, t, t), data)


def ut_archive():
    name = "ut.zip"
    dt = (2019, 12, 31, 23, 59, 58)
    d = ticks_dos(dt)
    t1, t2, t3 = 1600000000, 1600000100, 1500000000
    cases = [
        ("ut1.txt", ut(1, t1), (ticks_unix(t1), d, d)),
        ("ut2.txt", ut(3, t1, t2), (ticks_unix(t1), ticks_unix(t2), d)),
        ("ut3.txt", ut(7, t1, t2, t3), (ticks_unix(t1), ticks_unix(t2), ticks_unix(t3))),
        # Flags announce three times, the record holds one.
        ("ut-short.txt", ut(7, t1, size=5), (ticks_unix(t1), d, d)),
        ("ut-after.txt", struct.pack("<HH3s", 0xCAFE, 3, b"abc") + ut(1, t1), (ticks_unix(t1), d, d)),
        ("ut-negative.txt", ut(1, -86400), (ticks_unix(-86400), d, d)),
        ("ut-empty.txt", struct.pack("<HHB", 0x5455, 0, 7), (d, d, d)),
    ]
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        for i, (fname, extra, times) in enumerate(cases):
            data = fname.encode() * 3
            z.writestr(info(fname, dt, extra=extra), data)
            expect(name, i, "OK", fname, 0x20, times, data)


def streamed_archive():
    # An unseekable output makes zipfile put sizes and CRC-32 in data
    # descriptors (flag bit 3).
    class Pipe(io.RawIOBase):
        def __init__(self):
            self.buf = bytearray()

        def writable(self):
            return True

        def write(self, b):
            self.buf += b
            return len(b)

    name = "streamed.zip"
    dt = (2021, 3, 4, 5, 6, 8)
    pipe = Pipe()
    data = [text(5, 40000), noise(6, 20000), b"tail\n"]
    with zipfile.ZipFile(pipe, "w") as z:
        for i, payload in enumerate(data):
            fname = "s%d.txt" % i
            method = zipfile.ZIP_STORED if i == 1 else zipfile.ZIP_DEFLATED
            with z.open(info(fname, dt, method=method), "w") as f:
                f.write(payload)
            expect(name, i, "OK", fname, 0x20, (ticks_dos(dt),) * 3, payload)
    raw = bytes(pipe.buf)
    assert all(zi.flag_bits & 8 for zi in zipfile.ZipFile(io.BytesIO(raw)).infolist())
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(raw)


def prefixed_archive():
    # Bytes in front (like an executable stub), offsets left as they were.
    name = "prefixed.zip"
    dt = (2022, 2, 2, 2, 2, 2)
    buf = io.BytesIO()
    data = [text(7, 3000), b"second\n"]
    with zipfile.ZipFile(buf, "w") as z:
        for i, payload in enumerate(data):
            z.writestr(info("p%d.txt" % i, dt), payload)
            expect(name, i, "OK", "p%d.txt" % i, 0x20, (ticks_dos(dt),) * 3, payload)
    stub = b"MZ" + noise(8, 4000) + b"PK\x03\x04 not a header PK\x01\x02"
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(stub + buf.getvalue())


def comment_archive():
    name = "comment.zip"
    dt = (2022, 2, 2, 2, 2, 2)
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        z.writestr(info("c.txt", dt), b"commented\n")
        z.comment = b"c" * 65513
    expect(name, 0, "OK", "c.txt", 0x20, (ticks_dos(dt),) * 3, b"commented\n")


def names_archive():
    name = "names.zip"
    dt = (2023, 7, 8, 9, 10, 12)
    t = (ticks_dos(dt),) * 3
    cases = [
        ("数据/设置.ini", "数据/设置.ini"),
        ("emoji-\U0001F600.txt", "emoji-\U0001F600.txt"),
        ("..\\..\\evil.txt", "evil.txt"),
        ("c:\\windows\\x.dll", "windows\\x.dll"),
        ("\\\\server\\share\\f", "server\\share\\f"),
        ("x\\..\\y\\z.txt", "y\\z.txt"),
        ("/abs/x.txt", "abs/x.txt"),
        ("../../up.txt", "up.txt"),
        ("a/../../b.txt", None),
        ("a/..", None),
        ("CON", None),
        ("sub/nul.txt", None),
        ("ok/x:y.txt", None),
        ("d/" + "n" * 300, None),
    ]
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        for i, (raw, sanitised) in enumerate(cases):
            data = ("entry %d\n" % i).encode()
            z.writestr(info(raw, dt), data)
            if sanitised is None:
                expect(name, i, "BAD_ENTRY")
            else:
                expect(name, i, "OK", sanitised, 0x20, t, data)
        # Not valid UTF-8 and no UTF-8 flag: code page 437 (0x82 is é).
        z.writestr(info("cafX.txt", dt), b"cafe\n")
        expect(name, len(cases), "OK", "caf\u00e9.txt", 0x20, t, b"cafe\n")
    path = os.path.join(OUT, name)
    raw = open(path, "rb").read()
    assert raw.count(b"cafX.txt") == 2
    with open(path, "wb") as f:
        f.write(raw.replace(b"cafX.txt", b"caf\x82.txt"))


# ---------------------------------------------------------------- encryption

CRC_TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    CRC_TABLE.append(c)


class ZipCrypto:
    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, b):
        k = self.k
        k[0] = CRC_TABLE[(k[0] ^ b) & 0xFF] ^ (k[0] >> 8)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = CRC_TABLE[(k[2] ^ (k[1] >> 24)) & 0xFF] ^ (k[2] >> 8)

    def byte(self):
        t = (self.k[2] & 0xFFFF) | 2
        return ((t * (t ^ 1)) >> 8) & 0xFF

    def encrypt(self, data):
        out = bytearray()
        for b in data:
            out.append(b ^ self.byte())
            self.update(b)
        return bytes(out)

    def decrypt(self, data):
        out = bytearray()
        for b in data:
            p = b ^ self.byte()
            self.update(p)
            out.append(p)
        return bytes(out)


def raw_zip(entries):
    """entries: (name, flags, method, dos_time, dos_date, crc, payload, size)"""
    out, central = bytearray(), bytearray()
    for name, flags, method, time, date, crc, payload, size in entries:
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, time, date, crc,
                           len(payload), size, len(name), 0) + name + payload
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, time,
                               date, crc, len(payload), size, len(name), 0, 0, 0, 0, 0x20,
                               offset) + name
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       start, 0)
    return bytes(out)


def encrypted_archive():
    # Written here rather than with "zip -P", whose random header would let
    # the empty key pass the check one time in 256.
    name = "encrypted.zip"
    dt = (2024, 1, 2, 3, 4, 6)
    dos_time = (dt[3] << 11) | (dt[4] << 5) | (dt[5] // 2)
    dos_date = ((dt[0] - 1980) << 9) | (dt[1] << 5) | dt[2]
    plain = text(9, 3000)
    crc = zlib.crc32(plain)
    comp = zlib.compressobj(9, zlib.DEFLATED, -15)
    deflated = comp.compress(plain) + comp.flush()
    entries = []
    for i, (method, body) in enumerate([(8, deflated), (0, plain)]):
        for seed in range(1000):
            header = noise(100 + seed, 11) + bytes([crc >> 24])
            if all(ZipCrypto(pw).decrypt(ZipCrypto(b"secret").encrypt(header))[11] != crc >> 24
                   for pw in (b"", b"wrong")):
                break
        payload = ZipCrypto(b"secret").encrypt(header + body)
        entries.append((("enc%d.txt" % i).encode(), 1, method, dos_time, dos_date, crc, payload,
                        len(plain)))
        expect(name, i, "BAD_PASSWORD")
    entries.append((b"plain.txt", 0, 0, dos_time, dos_date, crc, plain, len(plain)))
    expect(name, 2, "OK", "plain.txt", 0x20, (ticks_dos(dt),) * 3, plain)
    raw = raw_zip(entries)
    z = zipfile.ZipFile(io.BytesIO(raw))
    assert z.read("enc0.txt", pwd=b"secret") == plain and z.read("enc1.txt", pwd=b"secret") == plain
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(raw)
    with open(os.path.join(OUT, "encrypted.txt"), "wb") as f:
        f.write(plain)


# ---------------------------------------------------------------- other tools

def prepare_tree(root):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "d", "e"))
    files = {"a.txt": text(10, 20000), "d/b.bin": noise(11, 5000), "d/e/c.txt": text(12, 100),
             "empty.txt": b""}
    for rel, data in files.items():
        with open(os.path.join(root, rel), "wb") as f:
            f.write(data)
    return files


def stamp(root, mtime, atime):
    for dirpath, dirs, names in os.walk(root, topdown=False):
        for n in names + dirs:
            os.utime(os.path.join(dirpath, n), (atime, mtime))


def tool_archives():
    root = os.path.join(OUT, "tree")
    files = prepare_tree(root)
    mtime, atime = 1614834368, 1614920000  # even seconds: DOS times hold no odd ones
    env = dict(os.environ, TZ="UTC", LANG="C.UTF-8")
    order = ["a.txt", "d/", "d/b.bin", "d/e/", "d/e/c.txt", "empty.txt"]
    runs = [
        ("infozip.zip", ["zip", "-q"], False),
        ("infozip-streamed.zip", None, False),
        ("bsdtar.zip", ["bsdtar", "-n", "--format", "zip", "-cf"], True),
    ]
    for name, cmd, three in runs:
        stamp(root, mtime, atime)
        ctimes = {rel: int(os.stat(os.path.join(root, rel)).st_ctime) for rel in order}
        members = [rel for rel in order if not rel.endswith("/")]
        if name == "infozip-streamed.zip":
            # Through a pipe, zip cannot seek back: data descriptors.
            with open(os.path.join(OUT, name), "wb") as f:
                p1 = subprocess.Popen(["zip", "-q", "-", *members], cwd=root, env=env,
                                      stdout=subprocess.PIPE)
                p2 = subprocess.Popen(["cat"], stdin=p1.stdout, stdout=f)
                p1.stdout.close()
                assert p2.wait() == 0 and p1.wait() == 0
        else:
            subprocess.run(cmd + [os.path.join(OUT, name), *order], cwd=root, env=env, check=True)
        z = zipfile.ZipFile(os.path.join(OUT, name))
        for i, zi in enumerate(z.infolist()):
            rel = zi.filename
            is_dir = rel.endswith("/")
            creation = ticks_unix(ctimes[rel]) if three else ticks_dos(zi.date_time)
            expect(name, i, "OK", rel, 0x30 if is_dir else 0x20,
                   (ticks_unix(mtime), ticks_unix(atime), creation),
                   None if is_dir else files[rel])
        if name == "infozip-streamed.zip":
            assert all(zi.flag_bits & 8 for zi in z.infolist() if zi.compress_type == 8)


def bzip2_archive():
    root = os.path.join(OUT, "bz")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    big, small = text(13, 30000), text(14, 3000)
    with open(os.path.join(root, "big.txt"), "wb") as f:
        f.write(big)
    with open(os.path.join(root, "next.txt"), "wb") as f:
        f.write(small)
    path = os.path.join(OUT, "bzip2.zip")
    env = dict(os.environ, TZ="UTC")
    subprocess.run(["zip", "-q", "-X", "-Z", "bzip2", path, "big.txt"], cwd=root, env=env, check=True)
    subprocess.run(["zip", "-q", "-X", path, "next.txt"], cwd=root, env=env, check=True)
    z = zipfile.ZipFile(path)
    first, second = z.infolist()
    assert first.compress_type == zipfile.ZIP_BZIP2 and second.compress_type == 8
    expect("bzip2.zip", 0, "BAD_ENTRY")
    expect("bzip2.zip", 1, "OK", "next.txt", 0x20, (ticks_dos(second.date_time),) * 3, small)


def infozip_password():
    # For the reader with the right password; its header is random, so no
    # wrong-password expectation is taken from it.
    path = os.path.join(OUT, "infozip-password.zip")
    src = os.path.join(OUT, "encrypted.txt")
    subprocess.run(["zip", "-q", "-X", "-j", "-P", "secret", path, src], check=True)


def main():
    os.makedirs(os.path.join(OUT, "content"), exist_ok=True)
    python_archive()
    ut_archive()
    streamed_archive()
    prefixed_archive()
    comment_archive()
    names_archive()
    encrypted_archive()
    tool_archives()
    bzip2_archive()
    infozip_password()
    with open(os.path.join(OUT, "manifest.tsv"), "w") as f:
        for r in rows:
            f.write("\t".join(r) + "\n")


main()
