#!/usr/bin/python3
"""Local stand-in for the zaro platform's web host and the update server.

Serves the guest login page, the game pages, the version check and
executable downloads on 127.0.0.1 only. Every answer that the launcher's
updater reads is driven by a JSON configuration, so tests can produce
wrong lengths, short bodies, stalls and dropped connections on purpose.

See README.md beside this file for the configuration format.
"""

import argparse
import base64
import copy
import html
import json
import os
import re
import signal
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HOST = "127.0.0.1"
CHUNK = 256 * 1024

LOGIN_PATH = "/guest/c/"
LOGIN_GID = "hyorv"
GAME_PREFIX = "/play_gamecode/"
GAME_ENTRY = "/play_gamecode/orv"
VERSION_PATH = "/getClientVersion.php"
DOWNLOAD_PREFIX = "/download/"
CONTROL_PREFIX = "/__control/"
SERVERS = ("S1区", "S2区")

DEFAULT_CONFIG = {
    "login": True,
    "game": True,
    "version": {"body": "0"},
    "downloads": {},
    "routes": {},
}

RESPONSE_KEYS = {
    "action", "status", "reason", "body", "body_b64", "file",
    "content_type", "content_length", "truncate", "stall_after",
    "delay", "headers", "range", "rate",
}
ACTIONS = ("answer", "drop", "reset", "stall")


class ConfigError(ValueError):
    pass


def _check_response(where, answer):
    if not isinstance(answer, dict):
        raise ConfigError("%s: must be an object" % where)
    unknown = set(answer) - RESPONSE_KEYS
    if unknown:
        # A misspelt switch would otherwise be ignored and the test would
        # pass against the default answer.
        raise ConfigError("%s: unknown keys %s" % (where, sorted(unknown)))
    if answer.get("action", "answer") not in ACTIONS:
        raise ConfigError("%s: action must be one of %s" % (where, ACTIONS))
    sources = [k for k in ("body", "body_b64", "file") if k in answer]
    if len(sources) > 1:
        raise ConfigError("%s: give only one of body, body_b64, file" % where)
    if "body" in answer and not isinstance(answer["body"], str):
        raise ConfigError("%s: body must be a string" % where)
    if "body_b64" in answer:
        try:
            base64.b64decode(answer["body_b64"], validate=True)
        except Exception:
            raise ConfigError("%s: body_b64 is not base64" % where)
    if "file" in answer and not isinstance(answer["file"], str):
        raise ConfigError("%s: file must be a path" % where)
    status = answer.get("status", 200)
    if not isinstance(status, int) or not 100 <= status <= 999:
        raise ConfigError("%s: status must be an integer 100..999" % where)
    cl = answer.get("content_length", "exact")
    if not (cl in ("exact", "absent") or isinstance(cl, int)
            or (isinstance(cl, str) and re.fullmatch(r"[+-]\d+", cl))):
        raise ConfigError(
            '%s: content_length is "exact", "absent", a number or "+N"/"-N"'
            % where)
    for key in ("truncate", "stall_after"):
        v = answer.get(key)
        if v is not None and (not isinstance(v, int) or v < 0):
            raise ConfigError("%s: %s must be a byte count" % (where, key))
    delay = answer.get("delay", 0)
    if not isinstance(delay, (int, float)) or delay < 0:
        raise ConfigError("%s: delay must be seconds" % where)
    rate = answer.get("rate")
    if rate is not None and (not isinstance(rate, int) or rate <= 0):
        raise ConfigError("%s: rate must be bytes per second above 0" % where)
    headers = answer.get("headers", {})
    if not isinstance(headers, dict) or not all(
            isinstance(k, str) and isinstance(v, str)
            for k, v in headers.items()):
        raise ConfigError("%s: headers must map names to strings" % where)
    if answer.get("range", "ignore") not in ("ignore", "honour"):
        raise ConfigError('%s: range must be "ignore" or "honour"' % where)


def validate_config(cfg):
    """Returns a complete configuration (defaults filled in) or raises."""
    if not isinstance(cfg, dict):
        raise ConfigError("configuration must be a JSON object")
    unknown = set(cfg) - set(DEFAULT_CONFIG)
    if unknown:
        raise ConfigError("unknown keys %s" % sorted(unknown))
    full = copy.deepcopy(DEFAULT_CONFIG)
    full.update(copy.deepcopy(cfg))
    for page in ("login", "game"):
        if not isinstance(full[page], bool):
            _check_response(page, full[page])
    _check_response("version", full["version"])
    for group in ("downloads", "routes"):
        if not isinstance(full[group], dict):
            raise ConfigError("%s must be an object" % group)
        for name, answer in full[group].items():
            _check_response("%s[%r]" % (group, name), answer)
    for path in full["routes"]:
        if not path.startswith("/"):
            raise ConfigError("routes: %r must start with /" % path)
    return full


def load_config_file(path):
    with open(path, "rb") as f:
        return validate_config(json.loads(f.read().decode("utf-8")))


# ---------------------------------------------------------------- pages
#
# The launcher's browser stand-in understands only very plain HTML, so the
# pages stay with title, headings, div, p, br, a, table and a GET form, and
# every link is absolute: nothing depends on resolving relative addresses.

def _page(title, body):
    return ("<html><head>"
            '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
            "<title>%s</title></head>\n<body>\n%s\n</body></html>\n"
            % (html.escape(title), body)).encode("utf-8")


def _q(text):
    return urllib.parse.quote(text, safe="")


def login_page(base):
    options = "".join('<option value="%s">%s</option>' % (s, s)
                      for s in SERVERS)
    # The form submits straight to the game address: the launcher ends the
    # login on the navigation whose URL holds "play_gamecode", and a
    # redirect would never be seen as a navigation. svname is the last
    # field because the frame reads the server name up to the end of the
    # URL (cut only at "/"). The password box has no name, so it is not
    # put into the game URL.
    body = (
        "<h1>Orvalia</h1>\n"
        "<h3>zaro 游客登录</h3>\n"
        '<form action="%s%s" method="get">\n'
        '<input type="hidden" name="gid" value="%s">\n'
        '账号: <input type="text" name="account" value="guest"><br>\n'
        '密码: <input type="password" value=""><br>\n'
        '服务器: <select name="svname">%s</select><br>\n'
        '<input type="submit" value="进入游戏">\n'
        "</form>\n"
        '<p><a href="%s%s?gid=%s&account=guest&svname=%s/index">快速进入 %s</a></p>'
        % (base, GAME_ENTRY, LOGIN_GID, options,
           base, GAME_ENTRY, LOGIN_GID, _q(SERVERS[0]), SERVERS[0]))
    return _page("zaro 游客登录 - Orvalia", body)


def server_name(query):
    """Server name of a game URL's query, cut at "/" like the frame does."""
    values = urllib.parse.parse_qs(query, keep_blank_values=True)
    name = values.get("svname", [""])[0]
    return name.split("/", 1)[0]


def game_page(base, query):
    values = urllib.parse.parse_qs(query, keep_blank_values=True)
    account = values.get("account", [""])[0]
    sv = server_name(query)
    back = "?sv=" + _q(sv)
    links = " | ".join('<a href="%s/game/%s%s">%s</a>' % (base, p, back, label)
                       for p, label in (("task", "任务"), ("bag", "背包"),
                                        ("shop", "商城"), ("page2", "下一页")))
    body = (
        "<h1>Orvalia</h1>\n"
        "<p>服务器: %s 账号: %s</p>\n"
        "<div>%s</div>\n"
        '<div><table border="1" width="960" height="540" bgcolor="#203040">'
        '<tr><td align="center"><h2>Orvalia — 游戏画面</h2></td></tr>'
        "</table></div>\n"
        % (html.escape(sv), html.escape(account), links))
    return _page("Orvalia - %s" % sv, body)


SUB_PAGES = {
    "task": ("任务", "今日任务: 击败 10 只史莱姆。"),
    "bag": ("背包", "背包是空的。"),
    "shop": ("商城", "商城暂未开放。"),
    "page2": ("第二页", "这是游戏的第二页。"),
}


def sub_page(base, name, query):
    title, text = SUB_PAGES[name]
    sv = urllib.parse.parse_qs(query).get("sv", [""])[0]
    back = "%s%s?gid=%s&account=guest&svname=%s" % (
        base, GAME_ENTRY, LOGIN_GID, _q(sv))
    body = ("<h2>%s</h2>\n<p>%s</p>\n<p><a href=\"%s\">返回游戏</a></p>"
            % (title, text, back))
    return _page("Orvalia - %s" % title, body)


def index_page(base):
    return _page("zaro 平台模拟", '<h1>zaro</h1>\n<p><a href="%s%s?gid=%s">'
                 "Orvalia 游客登录</a></p>" % (base, LOGIN_PATH, LOGIN_GID))


# ---------------------------------------------------------------- server

class RequestLog:
    """Every request except control calls, in arrival order."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._entries = []
        self._path = path
        self._file = open(path, "ab", buffering=0) if path else None

    def add(self, method, raw_target, headers):
        entry = {
            "time": time.time(),
            "method": method,
            "target": raw_target.decode("utf-8", "backslashreplace"),
            "headers": headers,
        }
        with self._lock:
            self._entries.append(entry)
            if self._file:
                # Raw bytes of the request target, so a grep for the URL the
                # client sent matches exactly.
                self._file.write(method.encode("ascii", "replace") + b" "
                                 + raw_target + b"\n")

    def entries(self):
        with self._lock:
            return list(self._entries)

    def clear(self):
        with self._lock:
            self._entries.clear()
            if self._file:
                self._file.truncate(0)
                self._file.seek(0)

    def close(self):
        with self._lock:
            if self._file:
                self._file.close()
                self._file = None


class SimServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, config, log_path):
        self.config = config
        self.config_lock = threading.Lock()
        self.request_log = RequestLog(log_path)
        self.stopping = threading.Event()
        self._conns = set()
        self._conns_lock = threading.Lock()
        super().__init__((HOST, port), Handler)

    @property
    def port(self):
        return self.server_address[1]

    @property
    def base(self):
        return "http://%s:%d" % (HOST, self.port)

    def get_config(self):
        with self.config_lock:
            return self.config

    def set_config(self, cfg):
        with self.config_lock:
            self.config = cfg

    def track(self, conn, add):
        with self._conns_lock:
            (self._conns.add if add else self._conns.discard)(conn)

    def release_connections(self):
        # Unblocks handler threads waiting in recv or send, so nothing
        # lingers after a stop.
        with self._conns_lock:
            conns = list(self._conns)
        for c in conns:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def handle_error(self, request, client_address):
        exc = sys.exc_info()[1]
        if isinstance(exc, (ConnectionError, socket.timeout)):
            return
        super().handle_error(request, client_address)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "platform-sim"
    sys_version = ""
    timeout = 120  # an idle keep-alive connection is not kept forever

    def version_string(self):
        return self.server_version

    def setup(self):
        super().setup()
        self.server.track(self.connection, True)

    def finish(self):
        try:
            super().finish()
        finally:
            self.server.track(self.connection, False)

    def log_message(self, fmt, *args):
        pass

    # ---- dispatch

    def do_GET(self):
        self._dispatch()

    def do_POST(self):
        self._dispatch()

    def do_HEAD(self):
        self._dispatch()

    def _dispatch(self):
        path, _, query = self.path.partition("?")
        try:
            if path.startswith(CONTROL_PREFIX):
                self._control(path[len(CONTROL_PREFIX):], query)
                return
            self.server.request_log.add(
                self.command, self.path.encode("latin-1", "replace"),
                {k: v for k, v in self.headers.items()})
            self._route(path, query)
        except (ConnectionError, socket.timeout):
            self.close_connection = True

    def _route(self, path, query):
        cfg = self.server.get_config()
        base = self.server.base
        if path in cfg["routes"]:
            return self._respond(cfg["routes"][path], "text/html; charset=utf-8")
        if path == LOGIN_PATH:
            gid = urllib.parse.parse_qs(query).get("gid", [""])[0]
            if gid == LOGIN_GID:
                return self._page_or_answer(cfg["login"],
                                          lambda: login_page(base))
        elif path.startswith(GAME_PREFIX):
            return self._page_or_answer(cfg["game"], lambda: game_page(base, query))
        elif path.startswith("/game/") and path[6:] in SUB_PAGES:
            return self._page_or_answer(
                cfg["game"], lambda: sub_page(base, path[6:], query))
        elif path == VERSION_PATH:
            return self._respond(cfg["version"], "text/plain")
        elif path.startswith(DOWNLOAD_PREFIX):
            name = urllib.parse.unquote(path[len(DOWNLOAD_PREFIX):])
            answer = cfg["downloads"].get(name)
            if answer is not None:
                return self._respond(answer, "application/octet-stream")
        elif path == "/":
            return self._page_or_answer(True, lambda: index_page(base))
        self._simple(404, b"not found\n", "text/plain")

    def _page_or_answer(self, setting, make):
        if setting is True:
            self._simple(200, make(), "text/html; charset=utf-8")
        elif setting is False:
            self._simple(404, b"not found\n", "text/plain")
        else:
            self._respond(setting, "text/html; charset=utf-8")

    def _simple(self, status, body, ctype, close=False):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    # ---- configured answers

    def _drop(self, reset):
        self.close_connection = True
        if reset:
            # Zero linger turns the close into a reset; closing here, before
            # the server's own shutdown(SHUT_WR), keeps a FIN from going first.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
        else:
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def _body_source(self, answer):
        """(bytes or None, file path or None, total size)."""
        if "file" in answer:
            return None, answer["file"], os.path.getsize(answer["file"])
        if "body_b64" in answer:
            data = base64.b64decode(answer["body_b64"])
        else:
            # The server's own address is only known once it runs (port 0),
            # so replies naming a download URL may say {base}.
            data = (answer.get("body", "")
                    .replace("{base}", self.server.base)
                    .replace("{port}", str(self.server.port))
                    .encode("utf-8"))
        return data, None, len(data)

    def _range(self, answer, size):
        if answer.get("range", "ignore") != "honour":
            return None
        m = re.fullmatch(r"bytes=(\d+)-(\d*)",
                         self.headers.get("Range", "").strip())
        if not m:
            return None
        first = int(m.group(1))
        last = int(m.group(2)) if m.group(2) else size - 1
        last = min(last, size - 1)
        if first > last:
            return None
        return first, last

    def _respond(self, answer, default_ctype):
        self.close_connection = True
        action = answer.get("action", "answer")
        if action == "drop":
            return self._drop(reset=False)
        if action == "reset":
            return self._drop(reset=True)
        if action == "stall":
            self.server.stopping.wait()
            return self._drop(reset=False)
        if answer.get("delay"):
            if self.server.stopping.wait(answer["delay"]):
                return self._drop(reset=False)

        try:
            data, path, size = self._body_source(answer)
        except OSError:
            return self._simple(500, b"file missing\n", "text/plain", True)
        status = answer.get("status", 200)
        start, count = 0, size
        extra = {}
        rng = self._range(answer, size)
        if rng:
            start, count = rng[0], rng[1] - rng[0] + 1
            status = 206
            extra["Content-Range"] = "bytes %d-%d/%d" % (rng[0], rng[1], size)

        cl = answer.get("content_length", "exact")
        if cl == "exact":
            announced = count
        elif cl == "absent":
            announced = None
        elif isinstance(cl, int):
            announced = cl
        else:
            announced = count + int(cl)

        if "reason" in answer:
            self.send_response_only(status, answer["reason"])
            self.send_header("Server", self.version_string())
            self.send_header("Date", self.date_time_string())
        else:
            self.send_response(status)
        self.send_header("Content-Type", answer.get("content_type", default_ctype))
        if announced is not None:
            self.send_header("Content-Length", str(announced))
        for k, v in extra.items():
            self.send_header(k, v)
        for k, v in answer.get("headers", {}).items():
            self.send_header(k, v)
        # These answers are made to be wrong on purpose, so the connection is
        # never reused after one: the body ends where the connection ends.
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command == "HEAD":
            return

        if answer.get("truncate") is not None:
            count = min(count, answer["truncate"])
        stall_after = answer.get("stall_after")
        if stall_after is not None:
            count = min(count, stall_after)
        if answer.get("rate"):
            self._send_paced(data, path, start, count, answer["rate"])
        else:
            self._send_body(data, path, start, count)
        if stall_after is not None:
            self.server.stopping.wait()
        self._drop(reset=False)

    def _send_body(self, data, path, start, count):
        if data is not None:
            view = memoryview(data)[start:start + count]
            for i in range(0, len(view), CHUNK):
                self.connection.sendall(view[i:i + CHUNK])
            return
        with open(path, "rb") as f:
            if count:
                self.connection.sendfile(f, start, count)

    def _send_paced(self, data, path, start, count, rate):
        # Ten pieces a second, each sent when the clock says it is due, so a
        # slow line is slow the same way on a busy machine.
        if data is None:
            with open(path, "rb") as f:
                f.seek(start)
                data = f.read(count)
            start = 0
        piece = max(1, rate // 10)
        began = time.monotonic()
        sent = 0
        while sent < count:
            due = began + sent / rate
            wait = due - time.monotonic()
            if wait > 0 and self.server.stopping.wait(wait):
                return
            n = min(piece, count - sent)
            self.connection.sendall(data[start + sent:start + sent + n])
            sent += n

    # ---- control

    def _read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def _json(self, status, obj):
        self._simple(status, json.dumps(obj, ensure_ascii=False).encode("utf-8")
                     + b"\n", "application/json; charset=utf-8")

    def _control(self, what, query):
        params = urllib.parse.parse_qs(query)
        if what == "config" and self.command == "GET":
            return self._json(200, self.server.get_config())
        if what == "config" and self.command == "POST":
            try:
                cfg = json.loads(self._read_body().decode("utf-8"))
                if params.get("merge", ["0"])[0] not in ("", "0") \
                        and isinstance(cfg, dict):
                    merged = copy.deepcopy(self.server.get_config())
                    merged.update(cfg)
                    cfg = merged
                self.server.set_config(validate_config(cfg))
            except (ValueError, UnicodeDecodeError) as e:
                return self._json(400, {"error": str(e)})
            return self._json(200, {"ok": True})
        if what == "log" and self.command == "GET":
            entries = self.server.request_log.entries()
            if params.get("format", [""])[0] == "text":
                text = "".join("%s %s\n" % (e["method"], e["target"])
                               for e in entries)
                return self._simple(200, text.encode("utf-8"),
                                    "text/plain; charset=utf-8")
            return self._json(200, {"requests": entries})
        if what == "log/clear" and self.command == "POST":
            self._read_body()
            self.server.request_log.clear()
            return self._json(200, {"ok": True})
        if what == "stop" and self.command == "POST":
            self._read_body()
            self._simple(200, b'{"ok": true}\n', "application/json", close=True)
            self.server.stopping.set()
            return
        self._json(404, {"error": "unknown control call"})


def _write_port_file(path, port):
    # Written whole and renamed, so a poller never reads half a number.
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % port)
    os.replace(tmp, path)


def main(argv=None):
    ap = argparse.ArgumentParser(
        description="zaro platform and update server stand-in (127.0.0.1 only)")
    ap.add_argument("--port", type=int, default=0,
                    help="port to listen on; 0 picks a free one (default)")
    ap.add_argument("--port-file", help="write the chosen port to this file")
    ap.add_argument("--config", help="JSON configuration file")
    ap.add_argument("--log", help="append one line per request: METHOD TARGET")
    args = ap.parse_args(argv)

    try:
        config = (load_config_file(args.config) if args.config
                  else validate_config({}))
    except (OSError, ValueError) as e:
        print("platform_sim: bad configuration: %s" % e, file=sys.stderr)
        return 2

    server = SimServer(args.port, config, args.log)
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: server.stopping.set())

    # Threads inherit this mask, so SIGTERM/SIGINT reach the main thread,
    # which then wakes at once instead of at its next poll.
    stop_signals = {signal.SIGTERM, signal.SIGINT}
    signal.pthread_sigmask(signal.SIG_BLOCK, stop_signals)
    loop = threading.Thread(target=server.serve_forever,
                            kwargs={"poll_interval": 0.1}, daemon=True)
    loop.start()
    signal.pthread_sigmask(signal.SIG_UNBLOCK, stop_signals)
    if args.port_file:
        _write_port_file(args.port_file, server.port)
    try:
        print("READY %d" % server.port, flush=True)
    except OSError:
        pass

    while not server.stopping.wait(0.5):
        pass
    server.shutdown()
    server.release_connections()
    server.server_close()
    server.request_log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
