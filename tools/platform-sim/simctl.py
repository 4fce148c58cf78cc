#!/usr/bin/python3
"""Start, steer and stop platform_sim.py from tests and shell scripts.

Python:
    with simctl.Sim(config={"version": {"body": "{base}/download/a.exe"}}) as sim:
        sim.base            # "http://127.0.0.1:PORT"
        sim.set_config({...}, merge=True)
        sim.targets()       # request targets seen so far, in order

Shell:
    simctl.py start --port-file F --pid-file P [--config C] [--log L] [-- ARGS]
    simctl.py config --port-file F [--merge] '{"version": {"body": "0"}}'
    simctl.py log --port-file F
    simctl.py stop --pid-file P

Control calls go through http.client straight to 127.0.0.1, never through a
proxy from the environment.
"""

import argparse
import http.client
import json
import os
import selectors
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "platform_sim.py")
HOST = "127.0.0.1"


class SimError(RuntimeError):
    pass


def _wait_ready(proc, timeout):
    """Reads the server's stdout until "READY <port>"; returns the port."""
    sel = selectors.DefaultSelector()
    sel.register(proc.stdout, selectors.EVENT_READ)
    fd = proc.stdout.fileno()
    buf = b""
    deadline = time.monotonic() + timeout
    try:
        while b"\n" not in buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SimError("platform_sim gave no READY within %gs" % timeout)
            if not sel.select(left):
                continue
            chunk = os.read(fd, 4096)
            if not chunk:
                raise SimError("platform_sim exited before READY (code %s)"
                               % proc.wait())
            buf += chunk
    finally:
        sel.close()
    line = buf.split(b"\n", 1)[0].decode("ascii", "replace").strip()
    parts = line.split()
    if len(parts) != 2 or parts[0] != "READY" or not parts[1].isdigit():
        raise SimError("unexpected first line from platform_sim: %r" % line)
    return int(parts[1])


def launch(config=None, log=None, port=0, port_file=None, extra_args=(),
           stderr=None, detach=False, timeout=10.0):
    """Starts the server; returns (Popen, port) once it answers.

    config may be a dict (written to a temporary file for the start) or the
    path of a JSON file. detach puts the server in its own session with no
    tie to the caller's terminal or pipes, for use from shell scripts.
    """
    args = [sys.executable, SERVER, "--port", str(port)]
    tmp = None
    if isinstance(config, dict):
        fd, tmp = tempfile.mkstemp(prefix="platform-sim-", suffix=".json")
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(config, f, ensure_ascii=False)
        args += ["--config", tmp]
    elif config:
        args += ["--config", config]
    if log:
        args += ["--log", log]
    if port_file:
        args += ["--port-file", port_file]
    args += list(extra_args)
    try:
        proc = subprocess.Popen(
            args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=stderr, start_new_session=detach)
        try:
            port = _wait_ready(proc, timeout)
        except BaseException:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            raise
        finally:
            # Nothing follows READY; closing keeps no pipe open in the caller.
            proc.stdout.close()
    finally:
        if tmp:
            os.unlink(tmp)
    return proc, port


def control(port, method, what, body=None, timeout=10.0):
    """One control call; returns (status, body bytes)."""
    conn = http.client.HTTPConnection(HOST, port, timeout=timeout)
    try:
        data = None
        headers = {}
        if body is not None:
            data = body if isinstance(body, bytes) else \
                json.dumps(body, ensure_ascii=False).encode("utf-8")
            headers["Content-Type"] = "application/json"
        conn.request(method, "/__control/" + what, body=data, headers=headers)
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def set_config(port, config, merge=False):
    status, body = control(port, "POST",
                           "config?merge=1" if merge else "config", config)
    if status != 200:
        raise SimError("config refused: %s" % body.decode("utf-8", "replace"))


def requests(port):
    status, body = control(port, "GET", "log")
    if status != 200:
        raise SimError("log call failed with %d" % status)
    return json.loads(body.decode("utf-8"))["requests"]


class Sim:
    """A platform_sim subprocess owned by the caller."""

    def __init__(self, config=None, log=None, port=0, extra_args=(),
                 stderr=None, timeout=10.0):
        self._opts = dict(config=config, log=log, port=port,
                          extra_args=extra_args, stderr=stderr, timeout=timeout)
        self.proc = None
        self.port = None

    def start(self):
        self.proc, self.port = launch(**self._opts)
        return self

    @property
    def base(self):
        return "http://%s:%d" % (HOST, self.port)

    def url(self, target):
        return self.base + target

    def set_config(self, config, merge=False):
        set_config(self.port, config, merge)

    def config(self):
        return json.loads(control(self.port, "GET", "config")[1])

    def requests(self):
        return requests(self.port)

    def targets(self):
        return [r["target"] for r in self.requests()]

    def clear_log(self):
        control(self.port, "POST", "log/clear", b"")

    def stop(self, timeout=5.0):
        """Stops through the control call, then by signal; returns exit code."""
        if self.proc is None:
            return None
        if self.proc.poll() is None:
            try:
                control(self.port, "POST", "stop", b"", timeout=timeout)
            except OSError:
                self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


# ---------------------------------------------------------------- CLI

def _is_our_server(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return b"platform_sim.py" in f.read()
    except OSError:
        return False


def _gone(pid):
    # A detached server is reaped by whoever adopted it, maybe late; a zombie
    # counts as stopped.
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("State:"):
                    return "Z" in line.split()[1]
    except OSError:
        return True
    return False


def _port_arg(args):
    if args.port:
        return args.port
    if args.port_file:
        with open(args.port_file) as f:
            return int(f.read().strip())
    raise SimError("give --port or --port-file")


def _cmd_start(args):
    stderr = open(args.stderr, "ab") if args.stderr else subprocess.DEVNULL
    try:
        proc, port = launch(config=args.config, log=args.log, port=args.port,
                            port_file=args.port_file, extra_args=args.extra,
                            stderr=stderr, detach=True, timeout=args.timeout)
    finally:
        if args.stderr:
            stderr.close()
    if args.pid_file:
        with open(args.pid_file, "w") as f:
            f.write("%d\n" % proc.pid)
    print(port)


def _cmd_stop(args):
    if args.pid_file:
        with open(args.pid_file) as f:
            pid = int(f.read().strip())
        if not _is_our_server(pid):
            os.unlink(args.pid_file)
            return  # already gone; the id may belong to someone else by now
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + args.timeout
        while not _gone(pid):
            if time.monotonic() > deadline:
                if _is_our_server(pid):
                    os.kill(pid, signal.SIGKILL)
                break
            time.sleep(0.05)
        os.unlink(args.pid_file)
    else:
        control(_port_arg(args), "POST", "stop", b"")


def _cmd_config(args):
    text = args.json
    if text == "-":
        text = sys.stdin.read()
    elif text.startswith("@"):
        with open(text[1:], encoding="utf-8") as f:
            text = f.read()
    set_config(_port_arg(args), json.loads(text), args.merge)


def _cmd_log(args):
    port = _port_arg(args)
    if args.json:
        sys.stdout.write(control(port, "GET", "log")[1].decode("utf-8"))
    else:
        sys.stdout.write(control(port, "GET", "log?format=text")[1]
                         .decode("utf-8"))


def _cmd_clear_log(args):
    control(_port_arg(args), "POST", "log/clear", b"")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)

    def with_port(p):
        p.add_argument("--port", type=int)
        p.add_argument("--port-file")

    p = sub.add_parser("start", help="start detached, print the port")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--port-file")
    p.add_argument("--pid-file")
    p.add_argument("--config", help="JSON configuration file")
    p.add_argument("--log", help="request log file")
    p.add_argument("--stderr", help="file for the server's error output")
    p.add_argument("--timeout", type=float, default=10.0)
    p.add_argument("extra", nargs="*", help="after --: more server arguments")
    p.set_defaults(fn=_cmd_start)

    p = sub.add_parser("stop", help="stop by pid file (SIGTERM) or port")
    with_port(p)
    p.add_argument("--pid-file")
    p.add_argument("--timeout", type=float, default=5.0)
    p.set_defaults(fn=_cmd_stop)

    p = sub.add_parser("config", help="replace (or --merge) the configuration")
    with_port(p)
    p.add_argument("--merge", action="store_true")
    p.add_argument("json", help="JSON text, @FILE, or - for standard input")
    p.set_defaults(fn=_cmd_config)

    p = sub.add_parser("log", help="print the request log")
    with_port(p)
    p.add_argument("--json", action="store_true")
    p.set_defaults(fn=_cmd_log)

    p = sub.add_parser("clear-log", help="empty the request log")
    with_port(p)
    p.set_defaults(fn=_cmd_clear_log)

    args = ap.parse_args(argv)
    try:
        args.fn(args)
    except (SimError, OSError, ValueError) as e:
        print("simctl: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
