#!/usr/bin/python3
"""The local demo school: one command starts, on 127.0.0.1 only, everything
the LUMO client needs for a lesson, and stops it again.

  demo/school.py --data <folder> [--free-ports] [--class-minutes N]
                 [--media-server <lumo_media_server>] [--console] [--no-bots]

It starts Prosody (the project's server configuration, a certificate from the
demo's own CA), the RTSP media server with the teacher's stream, the web API
(HTTPS), then the scripted teacher and a classmate. When every part answers,
each on its own port, it writes <folder>/school.json (mode 600) and prints
"school ready <path>", followed by the student's account and password. A
port that another program listens on (on any address) stops the start with
an error naming it; with --free-ports the school picks other ports and starts
again, a few times, since another program may take a free port first.

The first run makes the CA, the server certificates, the accounts' random
passwords and the SQLite state in <folder>; later runs reuse them. SIGINT,
SIGTERM or SIGHUP (a closed terminal) stops every child it started and exits
0; a child that dies on its own is named and the school exits non-zero."""

import argparse
import asyncio
import errno
import json
import logging
import os
import re
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from web_api import certs, server, store  # noqa: E402

PYTHON = "/usr/bin/python3"
XMPP_DOMAIN = "im.lumo.test"
XMPP_MUC = "conference." + XMPP_DOMAIN
XMPP_UPLOAD = "upload." + XMPP_DOMAIN
# Fixed ports, so that a second start finds the school where the client's
# configuration says it is.
DEFAULT_PORTS = {"webApi": 18443, "plain": 18080, "xmpp": 15222, "xmppHttp": 15281, "media": 18554}
# What Prosody logs for a port it cannot listen on.
UNOPENED_PORT = re.compile(r"Failed to open server port (\d+)")
PORT_USES = {"webApi": "the web API", "plain": "the name resolver and log collector", "xmpp": "the IM server",
             "xmppHttp": "the IM server's uploads", "media": "the media server"}
START_TIMEOUT = 30.0
# Starts on new free ports after another program took one of them first.
PORT_ATTEMPTS = 5


class StartError(Exception):
    pass


class PortTaken(StartError):
    """Another program listens on a port the school was to listen on."""

    def __init__(self, port, use):
        super().__init__("port %d (%s) is taken by another program; stop that program and start the school again"
                         % (port, use))
        self.port = port
        self.use = use


class Stopped(Exception):
    """A stopping signal arrived while the school was starting."""


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening_sockets(port):
    """The inodes of the TCP sockets that listen on `port`, on any address,
    IPv4 or IPv6: the client reaches "localhost", which may be either."""
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            # local address "ADDR:PORT" in hex, state 0A is LISTEN, inode
            if len(fields) > 9 and fields[3] == "0A" and int(fields[1].rsplit(":", 1)[1], 16) == port:
                inodes.add(fields[9])
    return inodes


def sockets_of(pid):
    """The inodes of the sockets process `pid` has open."""
    inodes = set()
    folder = "/proc/%d/fd" % pid
    try:
        names = os.listdir(folder)
    except OSError:
        return inodes
    for name in names:
        try:
            target = os.readlink(os.path.join(folder, name))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[len("socket:["):-1])
    return inodes


def write_private_json(path, value):
    """Replaces `path` atomically with a file only its owner can read."""
    temporary = path + ".tmp"
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as out:
        json.dump(value, out, ensure_ascii=False, indent=2)
        out.write("\n")
    os.replace(temporary, path)


def client_version():
    """The version built into the client, so the update document offers none."""
    with open(os.path.join(ROOT, "LUMO", "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r'set\(LUMO_BUILT_IN_VERSION "([0-9.]+)"\)', f.read())
    if not found:
        raise StartError("cannot read the client's built-in version from LUMO/CMakeLists.txt")
    return found.group(1)


def lua_text(text):
    """A Lua string literal of `text`: every byte that is not a plain letter,
    digit or one of a few marks goes in as a decimal escape, so nothing in the
    text can end the literal."""
    safe = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .:/_-")
    return '"%s"' % "".join(chr(b) if b in safe else "\\%03d" % b for b in text.encode("utf-8"))


def load_secrets(path):
    """Every demo account's password and IM password, made on the first run."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    secrets = {role: {"password": store.new_password(), "imPassword": store.new_password() + store.new_password()}
               for role, *_ in store.ACCOUNTS}
    write_private_json(path, secrets)
    return secrets


class Children:
    """The processes the school started, stopped by their process ids."""

    def __init__(self):
        self.running = []  # (name, Popen)

    def start(self, name, command, log_path, **kwargs):
        log = open(log_path, "ab")
        try:
            process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       start_new_session=True, **kwargs)
        finally:
            log.close()
        self.running.append((name, process))
        return process

    def dead(self):
        return [(name, p.returncode) for name, p in self.running if p.poll() is not None]

    def stop_all(self):
        for _, process in reversed(self.running):
            if process.poll() is None:
                process.terminate()
        deadline = time.monotonic() + 10
        for _, process in reversed(self.running):
            try:
                process.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.running.clear()


class DemoSchool:
    def __init__(self, args):
        self.args = args
        self.data = os.path.abspath(args.data)
        self.logs = os.path.join(self.data, "logs")
        self.children = Children()
        self.runners = []
        self.teacher_socket = os.path.join(self.data, "teacher.sock")
        self.stopping = False

    # ---- preparing the folder ------------------------------------------------

    def prepare(self):
        os.makedirs(self.data, mode=0o700, exist_ok=True)
        os.chmod(self.data, 0o700)
        os.makedirs(self.logs, mode=0o700, exist_ok=True)
        # What other loggers (aiohttp's) print goes to the console as before,
        # without the secrets of a request line it quotes.
        logging.getLogger().addHandler(server.console_log_handler())
        handler = logging.FileHandler(os.path.join(self.logs, "web_api.log"), encoding="utf-8")
        handler.setFormatter(logging.Formatter("%(asctime)s %(message)s"))
        logging.getLogger("web_api").addHandler(handler)
        logging.getLogger("web_api").setLevel(logging.INFO)
        self.secrets = load_secrets(os.path.join(self.data, "secrets.json"))
        self.ca = certs.CertificateAuthority(self.data)
        cert_folder = os.path.join(self.data, "certs")
        os.makedirs(cert_folder, mode=0o700, exist_ok=True)
        self.web_cert = self.ca.server_certificate(os.path.join(cert_folder, "web"), ["localhost"], ["127.0.0.1"])
        self.xmpp_cert = self.ca.server_certificate(os.path.join(cert_folder, "xmpp"),
                                                    [XMPP_DOMAIN, XMPP_MUC, XMPP_UPLOAD, "localhost"])
        self.store = store.Store(os.path.join(self.data, "school.sqlite"), self.secrets)
        self.choose_ports()

    def choose_ports(self):
        """The ports to listen on, and what the web API's addresses follow from."""
        self.ports = {k: free_port() for k in DEFAULT_PORTS} if self.args.free_ports else dict(DEFAULT_PORTS)
        self.web_base = "https://localhost:%d" % self.ports["webApi"]
        self.school = server.School(self.store, self.web_base, client_version(), os.path.join(self.logs, "sms.log"),
                                    teacher_control=self.teacher_socket)

    # ---- Prosody -----------------------------------------------------------------

    def prosody_config(self):
        folder = os.path.join(self.data, "prosody")
        for sub in (folder, os.path.join(folder, "data"), os.path.join(folder, "certs")):
            os.makedirs(sub, mode=0o700, exist_ok=True)
        with open(os.path.join(ROOT, "scripts", "prosody", "lumo-im.cfg.lua"), encoding="utf-8") as f:
            text = f.read()
        values = {"@DATA@": folder, "@C2S_PORT@": str(self.ports["xmpp"]), "@HTTP_PORT@": str(self.ports["xmppHttp"]),
                  "@CERT@": self.xmpp_cert[0], "@KEY@": self.xmpp_cert[1],
                  "@RUN_AS_ROOT@": "true" if os.getuid() == 0 else "false"}
        for key, value in values.items():
            text = text.replace(key, value)
        config = os.path.join(folder, "prosody.cfg.lua")
        with open(config, "w", encoding="utf-8") as f:
            f.write(text)
        return folder, config

    def prosodyctl(self, *arguments, check=True):
        result = subprocess.run(["prosodyctl", "--config", self.prosody_cfg] + list(arguments),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                text=True, timeout=60)
        if check and result.returncode != 0:
            raise StartError("prosodyctl %s failed: %s" % (arguments[0], result.stdout.strip()))
        return result

    def start_prosody(self):
        folder, self.prosody_cfg = self.prosody_config()
        self.refuse_taken_ports("xmpp", "xmppHttp")
        errors = os.path.join(folder, "prosody.err")
        errors_before = os.path.getsize(errors) if os.path.exists(errors) else 0
        prosody = self.children.start("Prosody", ["prosody", "--config", self.prosody_cfg, "-F"],
                                      os.path.join(self.logs, "prosody.log"))
        admin_socket = os.path.join(folder, "prosody.sock")
        self.wait_for("Prosody", lambda: self.refuse_unopened_ports(errors, errors_before, "xmpp", "xmppHttp")
                      and self.holds_ports(prosody.pid, "xmpp", "xmppHttp") and os.path.exists(admin_socket))
        for role, uid, *_ in store.ACCOUNTS:
            self.prosodyctl("register", str(uid), XMPP_DOMAIN, self.secrets[role]["imPassword"])
        self.publish_name_cards()
        teacher, manager = self.store.uid_of("teacher"), self.store.uid_of("manager")
        for course in self.store.all_courses():
            room = "%d@%s" % (course["chat_room_id"], XMPP_MUC)
            if "Result: true" not in self.prosodyctl("shell", "muc:room('%s') ~= nil" % room, check=False).stdout:
                self.prosodyctl("shell", "muc:create('%s')" % room)
            self.prosodyctl("shell", "muc:room('%s'):set_affiliation(true, '%d@%s', 'owner')"
                            % (room, teacher, XMPP_DOMAIN))
            self.prosodyctl("shell", "muc:room('%s'):set_affiliation(true, '%d@%s', 'admin')"
                            % (room, manager, XMPP_DOMAIN))

    def publish_name_cards(self):
        """Every demo account's vCard: its name and the picture the web API
        serves. Clients show people by these (the session list, a private
        chat), not by account numbers. Written on every start, as the web
        API's address may change."""
        lua = ['local st = require "util.stanza"',
               'local cards = require "core.storagemanager".open(%s, "vcard")' % lua_text(XMPP_DOMAIN)]
        for row in self.store.accounts():
            lua.append('assert(cards:set(%s, st.preserialize(st.stanza("vCard", {xmlns = "vcard-temp"})'
                       ':text_tag("NICKNAME", %s):text_tag("URL", %s))))'
                       % (lua_text(str(row["uid"])), lua_text(row["nick"]),
                          lua_text(self.school.avatar_url(row["uid"]))))
        result = self.prosodyctl("shell", "> " + "; ".join(lua) + "; return 'name cards written'")
        if "name cards written" not in result.stdout:
            raise StartError("writing the accounts' vCards failed: %s" % result.stdout.strip())

    # ---- the media server --------------------------------------------------------

    def media_server_path(self):
        path = self.args.media_server or os.path.join(ROOT, "build", "bin", "lumo_media_server")
        if not os.access(path, os.X_OK):
            raise StartError("no media server at %s (build the target lumo_media_server, or give --media-server)"
                             % path)
        return path

    def start_media_server(self):
        log_path = os.path.join(self.logs, "media_server.log")
        with open(log_path, "w"):
            pass  # a fresh log, so "ready" is this run's
        room = self.store.course(store.LIVE_COURSE)["chat_room_id"]
        port = self.ports["media"]
        self.refuse_taken_ports("media")
        media = self.children.start("media server",
                                    [self.media_server_path(), "--port", str(port), "--room", str(room)], log_path)

        def ready():
            started = self.log_says(log_path, re.compile(r"^ready (\d+)$", re.M))
            return started and self.holds_ports(media.pid, "media")

        try:
            self.wait_for("the media server", ready)
        except StartError:
            if media.poll() is not None and self.log_says(log_path, "cannot listen on"):
                raise self.taken("media") from None
            raise
        self.media_log = log_path

    # ---- the web API ---------------------------------------------------------------

    async def start_web_api(self):
        from aiohttp import web

        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(*self.web_cert)
        self.refuse_taken_ports("webApi", "plain")
        for app, name, context in ((server.make_api_app(self.school), "webApi", tls),
                                   (server.make_plain_app(), "plain", None)):
            port = self.ports[name]
            runner = web.AppRunner(app, access_log=None)
            await runner.setup()
            self.runners.append(runner)
            try:
                await web.TCPSite(runner, "127.0.0.1", port, ssl_context=context).start()
            except OSError as error:
                if error.errno == errno.EADDRINUSE:
                    raise self.taken(name) from None
                raise
        self.holds_ports(os.getpid(), "webApi", "plain")

    @staticmethod
    def log_says(path, what):
        """Whether the log at `path` holds `what`, a text or a compiled pattern."""
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        return what in text if isinstance(what, str) else what.search(text) is not None

    # ---- ports ---------------------------------------------------------------------

    def taken(self, name):
        return PortTaken(self.ports[name], PORT_USES[name])

    def refuse_taken_ports(self, *names):
        for name in names:
            if listening_sockets(self.ports[name]):
                raise self.taken(name)

    def refuse_unopened_ports(self, log, offset, *names):
        """Prosody runs on without a port it could not open. Such a port is
        taken even when nobody listens there: another program's outgoing
        connection can hold a port picked as free as its own address. Only
        what the log gained after `offset` counts (it keeps earlier starts)."""
        try:
            with open(log, "rb") as f:
                f.seek(offset)
                text = f.read().decode("utf-8", errors="replace")
        except FileNotFoundError:
            return True
        for match in UNOPENED_PORT.finditer(text):
            for name in names:
                if self.ports[name] == int(match.group(1)):
                    raise self.taken(name)
        return True

    def holds_ports(self, pid, *names):
        """Whether process `pid` listens on each named port; a port that some
        other process listens on is an error, whoever answers there."""
        listeners = {name: listening_sockets(self.ports[name]) for name in names}
        # Read after the listeners, so that a socket opened in between is
        # only missing from them, never taken for someone else's.
        own = sockets_of(pid)
        for name in names:
            if listeners[name] - own:
                raise self.taken(name)
        return all(listeners.values())

    # ---- the bots ------------------------------------------------------------------

    def start_bots(self):
        script = os.path.join(HERE, "teacher", "teacher.py")
        if self.args.no_bots:
            return
        if not os.path.exists(script):
            print("demo school: no scripted teacher (%s is missing); the class has no teacher" % script, flush=True)
            return
        teacher = [PYTHON, script, "--school", self.school_json, "--role", "teacher",
                   "--class-minutes", str(self.args.class_minutes)]
        if self.args.manual:
            teacher.append("--manual")
        self.children.start("teacher bot", teacher, os.path.join(self.logs, "teacher.stdout.log"))
        self.children.start("classmate bot", [PYTHON, script, "--school", self.school_json, "--role", "classmate"],
                            os.path.join(self.logs, "classmate.stdout.log"))
        self.wait_for("the teacher bot", lambda: os.path.exists(self.teacher_socket))

    # ---- school.json -------------------------------------------------------------

    def client_config(self):
        web = "localhost:%d" % self.ports["webApi"]
        plain = "127.0.0.1:%d" % self.ports["plain"]
        media = "rtsp://127.0.0.1:%d/room/{room}/" % self.ports["media"]
        return {
            "api/main": web, "api/classroom": web, "api/login": web, "api/resource": web,
            "net/resolver": plain, "net/logCollector": plain,
            "tls/caBundle": self.ca.cert_path,
            "update/document": self.web_base + "/update/pc/update.json",
            "update/skinIndex": self.web_base + "/update/pc/skin.json",
            "home/appQrCode": self.web_base + "/app/qr.png",
            "social/tokenHosts": "localhost",
            "im/backend": "xmpp",
            "im/xmppDomain": XMPP_DOMAIN,
            "im/xmppHost": "localhost",
            "im/xmppPort": str(self.ports["xmpp"]),
            "im/xmppMucService": XMPP_MUC,
            "im/xmppUploadService": XMPP_UPLOAD,
            # The client signs in to IM with this password; it is the
            # student's IM password, so the other demo accounts keep theirs.
            "im/defaultPassword": self.secrets["student"]["imPassword"],
            "video/backend": "gstreamer",
            "video/appId": "1400000001",
            "video/accountType": "1",
            "video/playUrl": media + "teacher",
            "video/publishUrl": media + "student",
        }

    def school_description(self):
        accounts = {}
        for row in self.store.accounts():
            secrets = self.secrets[row["role"]]
            accounts[row["role"]] = {"login": row["login"], "password": secrets["password"], "uid": row["uid"],
                                     "imAccount": str(row["uid"]), "imPassword": secrets["imPassword"],
                                     "nick": row["nick"], "phone": row["phone"],
                                     "avatar": self.school.avatar_url(row["uid"])}
        course = self.store.course(store.LIVE_COURSE)
        return {
            "ca": self.ca.cert_path,
            "clientConfig": self.client_config(),
            "webApi": {"port": self.ports["webApi"], "base": self.web_base},
            "xmpp": {"host": "127.0.0.1", "port": self.ports["xmpp"], "httpPort": self.ports["xmppHttp"],
                     "domain": XMPP_DOMAIN, "muc": XMPP_MUC, "upload": XMPP_UPLOAD},
            "media": {"port": self.ports["media"],
                      "playUrl": "rtsp://127.0.0.1:%d/room/{room}/teacher" % self.ports["media"],
                      "publishUrl": "rtsp://127.0.0.1:%d/room/{room}/student" % self.ports["media"],
                      "log": self.media_log},
            "accounts": accounts,
            "classroom": {"courseId": course["id"], "classId": course["class_id"], "chapterId": store.LIVE_CHAPTER,
                          "chatRoomId": course["chat_room_id"], "liveRoomId": course["chat_room_id"]},
            "teacherControl": self.teacher_socket,
            "logs": self.logs,
        }

    # ---- running -------------------------------------------------------------------

    def wait_for(self, what, answered):
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.stopping:
                raise Stopped()
            dead = self.children.dead()
            if dead:
                raise StartError("%s ended while starting (exit code %s); see %s" % (dead[0][0], dead[0][1],
                                                                                     self.logs))
            if answered():
                return
            time.sleep(0.1)
        raise StartError("%s did not answer within %d s; see %s" % (what, START_TIMEOUT, self.logs))

    async def run(self):
        loop = asyncio.get_running_loop()
        stop = asyncio.Event()

        # A plain handler, so that a signal also ends a start that is waiting.
        def on_signal(_number, _frame):
            self.stopping = True
            loop.call_soon_threadsafe(stop.set)

        # SIGHUP too: the servers and bots run in sessions of their own, so a
        # closed terminal reaches only this process, which must end them.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, on_signal)
        try:
            self.prepare()
            await self.start_servers()
            self.school_json = os.path.join(self.data, "school.json")
            if os.path.exists(self.teacher_socket):
                os.unlink(self.teacher_socket)  # left by a run that was killed
            write_private_json(self.school_json, self.school_description())
            await loop.run_in_executor(None, self.start_bots)
            student = self.school_description()["accounts"]["student"]
            print("school ready %s" % self.school_json, flush=True)
            print("student account: %s  password: %s" % (student["login"], student["password"]), flush=True)
            if self.args.console:
                threading.Thread(target=self.read_console, daemon=True).start()
            code = await self.watch(stop)
        except StartError as error:
            print("demo school: %s" % error, file=sys.stderr, flush=True)
            code = 1
        except Stopped:
            code = 0
        except OSError as error:
            print("demo school: %s" % error, file=sys.stderr, flush=True)
            code = 1
        finally:
            await self.shutdown()
        return code

    async def start_servers(self):
        for attempt in range(1, PORT_ATTEMPTS + 1):
            try:
                # All at once first, so that a taken port stops the start
                # before any child runs; each part checks its own again as it
                # starts.
                self.refuse_taken_ports(*self.ports)
                self.start_prosody()
                self.start_media_server()
                await self.start_web_api()
                return
            except PortTaken as error:
                if not self.args.free_ports or attempt == PORT_ATTEMPTS:
                    raise
                print("demo school: port %d (%s) is taken by another program; starting again on other ports"
                      % (error.port, error.use), file=sys.stderr, flush=True)
                await self.stop_servers()
                self.choose_ports()

    async def watch(self, stop):
        while not stop.is_set():
            dead = self.children.dead()
            if dead:
                name, returncode = dead[0]
                print("demo school: %s ended (exit code %s); stopping the school" % (name, returncode),
                      file=sys.stderr, flush=True)
                return 1
            try:
                await asyncio.wait_for(stop.wait(), 0.5)
            except asyncio.TimeoutError:
                pass
        return 0

    def read_console(self):
        """Teacher commands from stdin, one per line (on its own thread: stdin
        may be anything, a terminal, a pipe or a file)."""
        for line in sys.stdin:
            if line.strip():
                print(self.teacher_command(line.strip()), flush=True)

    def teacher_command(self, command):
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as control:
                control.settimeout(10)
                control.connect(self.teacher_socket)
                control.sendall(command.encode("utf-8") + b"\n")
                return control.makefile("r", encoding="utf-8").readline().strip()
        except OSError as error:
            return "error the teacher does not answer: %s" % error

    async def stop_servers(self):
        for runner in self.runners:
            await runner.cleanup()
        self.runners.clear()
        self.children.stop_all()

    async def shutdown(self):
        await self.stop_servers()
        if os.path.exists(self.teacher_socket):
            os.unlink(self.teacher_socket)


def main():
    parser = argparse.ArgumentParser(description="The LUMO demo school on 127.0.0.1.")
    parser.add_argument("--data", required=True, help="the school's data folder (made on the first run)")
    parser.add_argument("--free-ports", action="store_true", help="any free ports instead of the fixed ones")
    parser.add_argument("--class-minutes", type=int, default=30, help="the teacher ends the class after N minutes "
                        "(0: never)")
    parser.add_argument("--media-server", help="path of lumo_media_server (default: build/bin/)")
    parser.add_argument("--console", action="store_true", help="read teacher commands from stdin")
    parser.add_argument("--manual", action="store_true", help="the teacher acts only on commands")
    parser.add_argument("--no-bots", action="store_true", help="start no teacher and no classmate")
    args = parser.parse_args()
    sys.exit(asyncio.run(DemoSchool(args).run()))


if __name__ == "__main__":
    main()
