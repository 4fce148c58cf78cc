#!/usr/bin/python3
"""Self-tests of the platform stand-in, run against a real server process.

Replies are read from raw sockets: the point of the server is to send
wrong lengths and short bodies, which an HTTP client library would hide or
reject before a test could look at the bytes.
"""

import base64
import hashlib
import html.parser
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import simctl  # noqa: E402

VERSION_TARGET = "/getClientVersion.php?p=zaro&g=orv&v=1.0.1.0"


def open_get(port, target, extra_headers=""):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
               "Connection: close\r\n%s\r\n"
               % (target, port, extra_headers)).encode("latin-1"))
    return s


def read_all(s):
    data = b""
    while True:
        chunk = s.recv(1 << 20)
        if not chunk:
            return data
        data += chunk


def parse(raw):
    """(status, headers with lower-case names, body) of one raw response."""
    head, sep, body = raw.partition(b"\r\n\r\n")
    assert sep, "no complete header block in %r" % raw[:200]
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        k, _, v = line.partition(":")
        headers[k.strip().lower()] = v.strip()
    return status, headers, body


def get(port, target, extra_headers=""):
    s = open_get(port, target, extra_headers)
    try:
        return parse(read_all(s))
    finally:
        s.close()


def frame_server_name(url):
    # How the launcher's frame reads the server out of the game URL:
    # percent-decode to bytes ("+" kept), UTF-8, text after "svname" and one
    # more character, cut at the first "/", not at "&".
    text = urllib.parse.unquote_to_bytes(url).decode("utf-8", "replace")
    i = text.find("svname")
    if i < 0:
        return ""
    return text[i + 7:].split("/", 1)[0]


class PageParser(html.parser.HTMLParser):
    """Links and GET forms, as a plain browser would submit them."""

    def __init__(self):
        super().__init__()
        self.title = ""
        self.links = []
        self.forms = []
        self._in_title = False
        self._select = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "title":
            self._in_title = True
        elif tag == "a" and "href" in a:
            self.links.append(a["href"])
        elif tag == "form":
            self.forms.append({"action": a.get("action", ""),
                               "method": a.get("method", "get").lower(),
                               "fields": []})
        elif tag == "input" and self.forms and a.get("name") \
                and a.get("type", "text") != "submit":
            self.forms[-1]["fields"].append([a["name"], a.get("value", "")])
        elif tag == "select" and self.forms:
            self._select = [a.get("name"), []]
            self.forms[-1]["fields"].append(self._select)
        elif tag == "option" and self._select is not None:
            self._select[1].append(a.get("value", ""))

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        elif tag == "select":
            self._select = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def submit_url(form, choose):
    """The GET navigation a browser makes; choose picks select options."""
    pairs = []
    for name, value in form["fields"]:
        if isinstance(value, list):
            options, value = value, choose.get(name, value[0])
            if value not in options:
                raise AssertionError("%r is not an option of %s" % (value, name))
        pairs.append((name, value))
    return form["action"] + "?" + urllib.parse.urlencode(pairs, encoding="utf-8")


class SharedServer(unittest.TestCase):
    """One server for a class; each test sets the configuration it needs."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log_path = os.path.join(cls.tmp.name, "requests.log")
        cls.sim = simctl.Sim(log=cls.log_path).start()
        cls.port = cls.sim.port

    @classmethod
    def tearDownClass(cls):
        code = cls.sim.stop()
        cls.tmp.cleanup()
        assert code == 0, "server exit code %r" % code

    def setUp(self):
        self.sim.set_config({})
        self.sim.clear_log()


class VersionReplyTests(SharedServer):

    def test_reply_switches(self):
        base = self.sim.base
        odd = b"http://host/a.exe\r\n\xb8\xfc"  # not valid UTF-8 on purpose
        cases = [
            # name, version config, status, Content-Length header, body
            ("default", None, 200, "1", b"0"),
            ("verbatim bytes", {"body_b64": base64.b64encode(odd).decode()},
             200, str(len(odd)), odd),
            ("own address", {"body": "{base}/download/q5.exe"}, 200,
             str(len(base + "/download/q5.exe")),
             (base + "/download/q5.exe").encode()),
            ("error with body", {"status": 404, "body": "gone"}, 404, "4",
             b"gone"),
            ("no length", {"body": "-1", "content_length": "absent"}, 200,
             None, b"-1"),
            ("announces more", {"body": "123456", "content_length": "+5"},
             200, "11", b"123456"),
            ("literal length", {"body": "123456", "content_length": 3},
             200, "3", b"123456"),
            ("cut short", {"body": "1234567890", "truncate": 4}, 200, "10",
             b"1234"),
        ]
        for name, answer, status, length, body in cases:
            with self.subTest(name):
                self.sim.set_config({} if answer is None else {"version": answer})
                got_status, headers, got_body = get(self.port, VERSION_TARGET)
                self.assertEqual(got_status, status)
                self.assertEqual(headers.get("content-length"), length)
                self.assertEqual(got_body, body)
                self.assertEqual(headers.get("connection"), "close")

    def test_connection_failures(self):
        with self.subTest("drop: closed after the request, no bytes"):
            self.sim.set_config({"version": {"action": "drop"}})
            s = open_get(self.port, VERSION_TARGET)
            self.assertEqual(read_all(s), b"")
            s.close()
        with self.subTest("reset"):
            self.sim.set_config({"version": {"action": "reset"}})
            s = open_get(self.port, VERSION_TARGET)
            with self.assertRaises(ConnectionResetError):
                read_all(s)
            s.close()
        with self.subTest("stall: nothing arrives"):
            self.sim.set_config({"version": {"action": "stall"}})
            s = open_get(self.port, VERSION_TARGET)
            s.settimeout(0.4)
            with self.assertRaises(socket.timeout):
                s.recv(1)
            s.close()
        with self.subTest("delay: the answer comes late"):
            self.sim.set_config({"version": {"delay": 0.3, "body": "0"}})
            t = time.monotonic()
            status, _, body = get(self.port, VERSION_TARGET)
            self.assertGreaterEqual(time.monotonic() - t, 0.3)
            self.assertEqual((status, body), (200, b"0"))

    def test_bad_config_is_refused_and_old_one_kept(self):
        self.sim.set_config({"version": {"body": "kept-reply"}})
        for bad in ({"version": {"stauts": 404}},
                    {"version": {"content_length": "more"}},
                    {"version": {"body": "a", "file": "/x"}},
                    {"downlods": {}}):
            with self.subTest(bad=bad):
                with self.assertRaises(simctl.SimError):
                    self.sim.set_config(bad)
        self.assertEqual(get(self.port, VERSION_TARGET)[2], b"kept-reply")


class DownloadTests(SharedServer):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.small = os.path.join(cls.tmp.name, "small.exe")
        cls.small_data = bytes(range(256)) * 4 + b"tail"
        with open(cls.small, "wb") as f:
            f.write(cls.small_data)

    def test_length_switches(self):
        n = len(self.small_data)
        cases = [
            # name, extra switches, Content-Length header, bytes received
            ("exact", {}, str(n), n),
            ("absent", {"content_length": "absent"}, None, n),
            ("one more announced", {"content_length": "+1"}, str(n + 1), n),
            ("one less announced", {"content_length": "-1"}, str(n - 1), n),
            ("cut short", {"truncate": 100}, str(n), 100),
        ]
        for name, extra, length, received in cases:
            with self.subTest(name):
                answer = dict(file=self.small, **extra)
                self.sim.set_config({"downloads": {"new.exe": answer}})
                status, headers, body = get(self.port, "/download/new.exe")
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("content-length"), length)
                self.assertEqual(body, self.small_data[:received])

    def test_stall_after_some_bytes_is_released_at_stop(self):
        sim = simctl.Sim(config={"downloads": {"a.exe": {
            "file": self.small, "stall_after": 10}}}).start()
        try:
            s = open_get(sim.port, "/download/a.exe")
            s.settimeout(0.4)
            got = b""
            with self.assertRaises(socket.timeout):
                while True:
                    got += s.recv(4096)
            self.assertTrue(got.endswith(self.small_data[:10]), got)
            s.settimeout(5)
            self.assertEqual(sim.stop(), 0)
            self.assertEqual(read_all(s), b"")  # closed, not left hanging
            s.close()
        finally:
            sim.stop()

    def test_rate_paces_the_body_and_keeps_it_whole(self):
        data = os.urandom(30000)
        paced = os.path.join(self.tmp.name, "paced.exe")
        with open(paced, "wb") as f:
            f.write(data)
        cases = [
            ("file", {"file": paced, "rate": 20000}, data),
            ("bytes", {"body_b64": base64.b64encode(data).decode(), "rate": 20000}, data),
            ("truncated", {"file": paced, "rate": 20000, "truncate": 12000}, data[:12000]),
        ]
        for name, answer, expected in cases:
            with self.subTest(name):
                self.sim.set_config({"downloads": {"p.exe": answer}})
                t = time.monotonic()
                status, headers, body = get(self.port, "/download/p.exe")
                took = time.monotonic() - t
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("content-length"), str(len(data)))
                self.assertEqual(body, expected)
                # 20000 bytes a second: the last piece is due after
                # (len - piece) / rate seconds.
                due = (len(expected) - 2000) / 20000
                self.assertGreater(took, due - 0.05)
                self.assertLess(took, due + 1.5)

    def test_rate_must_be_a_positive_byte_count(self):
        for rate in (0, -5, 1.5, "fast"):
            with self.subTest(rate=rate):
                with self.assertRaises(simctl.SimError):
                    self.sim.set_config(
                        {"downloads": {"a.exe": {"body": "x", "rate": rate}}})

    def test_large_file_is_sent_whole_and_fast(self):
        big = os.path.join(self.tmp.name, "big.exe")
        data = os.urandom(20 * 1024 * 1024)
        with open(big, "wb") as f:
            f.write(data)
        self.sim.set_config({"downloads": {"big.exe": {"file": big}}})
        t = time.monotonic()
        status, headers, body = get(self.port, "/download/big.exe")
        self.assertLess(time.monotonic() - t, 5)
        self.assertEqual(status, 200)
        self.assertEqual(headers["content-length"], str(len(data)))
        self.assertEqual(hashlib.sha256(body).digest(),
                         hashlib.sha256(data).digest())

    def test_range_only_when_asked_to_honour_it(self):
        for mode, status, body in (("ignore", 200, self.small_data),
                                   ("honour", 206, self.small_data[1000:])):
            with self.subTest(mode):
                self.sim.set_config({"downloads": {"r.exe": {
                    "file": self.small, "range": mode}}})
                got = get(self.port, "/download/r.exe", "Range: bytes=1000-\r\n")
                self.assertEqual((got[0], got[2]), (status, body))

    def test_unknown_name_and_missing_file(self):
        self.sim.set_config({"downloads": {"gone.exe": {
            "file": os.path.join(self.tmp.name, "nothing")}}})
        self.assertEqual(get(self.port, "/download/other.exe")[0], 404)
        self.assertEqual(get(self.port, "/download/gone.exe")[0], 500)


class LoginFlowTests(SharedServer):

    def fetch_page(self, url):
        parts = urllib.parse.urlsplit(url)
        self.assertEqual(parts.netloc, "127.0.0.1:%d" % self.port)
        target = parts.path + ("?" + parts.query if parts.query else "")
        status, headers, body = get(self.port, target)
        self.assertEqual(status, 200, target)
        p = PageParser()
        p.feed(body.decode("utf-8"))
        return p

    def test_login_navigations_reach_the_game_with_the_server_name(self):
        login = self.fetch_page(self.sim.url("/guest/c/?gid=hyorv"))
        self.assertEqual(len(login.forms), 1)
        form = login.forms[0]
        self.assertEqual(form["method"], "get")
        quick = [h for h in login.links if "play_gamecode" in h]
        self.assertEqual(len(quick), 1)
        navigations = [
            (submit_url(form, {}), "S1区"),
            (submit_url(form, {"svname": "S2区"}), "S2区"),
            (quick[0], "S1区"),
        ]
        for url, server in navigations:
            with self.subTest(url):
                self.assertIn("play_gamecode", url)
                self.assertIn("svname=", url)
                self.assertEqual(frame_server_name(url), server)
                self.assertNotIn("password", url)
                game = self.fetch_page(url)
                self.assertIn(server, game.title)

    def test_every_game_link_leads_to_a_page(self):
        seen = set()
        todo = [self.sim.url(
            "/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA")]
        while todo:
            target = todo.pop()
            if target in seen:
                continue
            seen.add(target)
            todo += self.fetch_page(target).links
        self.assertIn(self.sim.url("/game/page2"),
                      [t.split("?")[0] for t in seen])
        self.assertGreaterEqual(len(seen), 5)

    def test_pages_can_be_switched_off_or_replaced(self):
        self.assertEqual(get(self.port, "/guest/c/?gid=other")[0], 404)
        self.sim.set_config({"login": False, "game": {"status": 503,
                                                     "body": "busy"}})
        self.assertEqual(get(self.port, "/guest/c/?gid=hyorv")[0], 404)
        status, _, body = get(self.port, "/play_gamecode/orv?svname=S1")
        self.assertEqual((status, body), (503, b"busy"))


class RequestLogTests(SharedServer):

    def test_log_holds_every_request_and_nothing_else(self):
        self.sim.set_config({"downloads": {"x.exe": {"action": "drop"}}})
        targets = ["/guest/c/?gid=hyorv", VERSION_TARGET, "/download/x.exe",
                   "/play_gamecode/orv?svname=S1%E5%8C%BA/index", "/nothing"]
        for t in targets:
            s = open_get(self.port, t)
            read_all(s)
            s.close()
        self.assertEqual(self.sim.targets(), targets)  # control calls absent
        with open(self.log_path, "rb") as f:
            lines = f.read().decode("utf-8").splitlines()
        self.assertEqual(lines, ["GET " + t for t in targets])
        self.assertNotIn("GET /download/q5.exe", lines)

        self.sim.clear_log()
        self.assertEqual(self.sim.targets(), [])
        self.assertEqual(os.path.getsize(self.log_path), 0)
        get(self.port, "/")
        with open(self.log_path, "rb") as f:
            self.assertEqual(f.read(), b"GET /\n")


class ProcessTests(unittest.TestCase):

    def test_free_ports_and_port_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            pf = os.path.join(tmp, "port")
            with simctl.Sim(extra_args=["--port-file", pf]) as a, \
                    simctl.Sim() as b:
                self.assertNotEqual(a.port, b.port)
                with open(pf) as f:
                    self.assertEqual(int(f.read()), a.port)
                self.assertEqual(get(a.port, "/")[0], 200)

    def test_stop_releases_stalled_and_idle_connections(self):
        for how in ("SIGTERM", "SIGINT", "control"):
            with self.subTest(how):
                sim = simctl.Sim(config={"version": {"action": "stall"}}).start()
                try:
                    stalled = open_get(sim.port, VERSION_TARGET)
                    idle = socket.create_connection(("127.0.0.1", sim.port))
                    time.sleep(0.2)
                    t = time.monotonic()
                    if how == "control":
                        simctl.control(sim.port, "POST", "stop", b"")
                    else:
                        sim.proc.send_signal(getattr(signal, how))
                    self.assertEqual(sim.proc.wait(3), 0)
                    self.assertLess(time.monotonic() - t, 2)
                    self.assertEqual(read_all(stalled), b"")
                    stalled.close()
                    idle.close()
                    with self.assertRaises(ConnectionRefusedError):
                        socket.create_connection(("127.0.0.1", sim.port), 1)
                finally:
                    sim.stop()

    def test_config_file_applies_from_the_first_request_and_bad_one_fails(self):
        with simctl.Sim(config={"version": {"body": "first"}}) as sim:
            self.assertEqual(get(sim.port, VERSION_TARGET)[2], b"first")
        with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
            f.write('{"version": {"status": "x"}}')
            f.flush()
            r = subprocess.run([sys.executable, simctl.SERVER, "--config",
                                f.name], capture_output=True, timeout=10)
        self.assertEqual(r.returncode, 2)
        self.assertNotIn(b"READY", r.stdout)

    def test_shell_start_returns_and_stop_ends_the_process(self):
        # A started server must not hold the caller's output pipes, or
        # PORT=$(simctl.py start ...) would hang.
        with tempfile.TemporaryDirectory() as tmp:
            pf, pid_file = os.path.join(tmp, "port"), os.path.join(tmp, "pid")
            ctl = [sys.executable, os.path.join(HERE, "simctl.py")]
            r = subprocess.run(ctl + ["start", "--port-file", pf,
                                      "--pid-file", pid_file],
                               capture_output=True, timeout=10)
            self.assertEqual(r.returncode, 0, r.stderr)
            port = int(r.stdout)
            with open(pid_file) as f:
                pid = int(f.read())
            try:
                self.assertEqual(get(port, "/")[0], 200)
                r = subprocess.run(ctl + ["stop", "--pid-file", pid_file],
                                   capture_output=True, timeout=10)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(simctl._gone(pid))
                self.assertFalse(os.path.exists(pid_file))
            finally:
                if not simctl._gone(pid) and simctl._is_our_server(pid):
                    os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    unittest.main()
