#!/usr/bin/python3
"""The demo school's start (demo/school.py, with Prosody and the media server
of $LUMO_MEDIA_SERVER): a port another program listens on is a clear error
naming it, or with free ports a start on other ports, and a request line the web server cannot parse reaches the console
without its token. A closed terminal stops every part of the school and frees
its ports."""

import argparse
import asyncio
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, DEMO)

import school  # noqa: E402

START_BOUND = 90  # seconds; a start takes a few


def listener(family, address):
    sock = socket.socket(family, socket.SOCK_STREAM)
    sock.bind((address, 0))
    sock.listen()
    return sock


class OutgoingConnection:
    """A connection from 127.0.0.1 to a listener of its own: its own port is
    held without anybody listening there."""

    def __init__(self, family, address):
        self.server = listener(family, address)
        self.client = socket.create_connection(self.server.getsockname()[:2])

    def getsockname(self):
        return self.client.getsockname()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.client.close()
        self.server.close()


class TakenPortTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        args = argparse.Namespace(data=os.path.join(self.folder.name, "school"), free_ports=True, no_bots=True,
                                  class_minutes=0, media_server=os.environ.get("LUMO_MEDIA_SERVER"), console=False,
                                  manual=False)
        self.school = school.DemoSchool(args)
        self.school.prepare()

    def tearDown(self):
        self.school.children.stop_all()
        self.school.store.db.close()
        self.folder.cleanup()

    def test_a_taken_port_is_named(self):
        # Another program on the IM port, on 127.0.0.1 or on ::1 (where a
        # client that asks for "localhost" may arrive), and on the media port.
        # An outgoing connection's own port holds the IM ports too: nobody
        # listens there, and the server cannot.
        holders = [("xmpp", socket.AF_INET, "127.0.0.1", listener), ("media", socket.AF_INET, "127.0.0.1", listener),
                   ("xmpp", socket.AF_INET, "127.0.0.1", OutgoingConnection),
                   ("xmppHttp", socket.AF_INET, "127.0.0.1", OutgoingConnection)]
        if socket.has_ipv6 and os.path.exists("/proc/net/tcp6"):
            holders.append(("xmpp", socket.AF_INET6, "::1", listener))
        for name, family, address, holder in holders:
            with self.subTest(port=name, address=address, holder=holder.__name__):
                with holder(family, address) as other:
                    self.school.ports[name] = other.getsockname()[1]
                    start = self.school.start_media_server if name == "media" else self.school.start_prosody
                    try:
                        with self.assertRaises(school.StartError) as refused:
                            start()
                    finally:
                        self.school.children.stop_all()
                    self.assertIn("port %d" % self.school.ports[name], str(refused.exception))
                    self.assertIn("taken by another program", str(refused.exception))

    def test_the_schools_own_children_hold_their_ports(self):
        self.school.start_prosody()
        prosody = self.school.children.running[0][1]
        self.assertTrue(self.school.holds_ports(prosody.pid, "xmpp", "xmppHttp"))
        with listener(socket.AF_INET, "127.0.0.1") as other:
            self.school.ports["media"] = other.getsockname()[1]
            with self.assertRaises(school.StartError):
                self.school.holds_ports(prosody.pid, "media")


    def test_free_ports_start_again_when_one_is_taken_first(self):
        # Another program takes the IM server's upload port between the
        # school's pick and its start: the school starts on other ports.
        with listener(socket.AF_INET, "127.0.0.1") as other:
            taken = other.getsockname()[1]
            picks = []

            def pick():
                picks.append(taken if len(picks) == list(school.DEFAULT_PORTS).index("xmppHttp") else free_port())
                return picks[-1]

            free_port, school.free_port = school.free_port, pick
            try:
                self.school.choose_ports()
                self.assertEqual(self.school.ports["xmppHttp"], taken)
                ports = asyncio.run(self.start_and_stop())
            finally:
                school.free_port = free_port
        self.assertNotIn(taken, ports.values())
        self.assertEqual(self.school.web_base, "https://localhost:%d" % ports["webApi"])

    async def start_and_stop(self):
        await self.school.start_servers()
        try:
            prosody = self.school.children.running[0][1]
            self.assertTrue(self.school.holds_ports(prosody.pid, "xmpp", "xmppHttp"))
            self.assertTrue(self.school.holds_ports(os.getpid(), "webApi", "plain"))
            return dict(self.school.ports)
        finally:
            await self.school.stop_servers()


class ConsoleTest(unittest.TestCase):
    def test_a_request_line_that_cannot_be_read_is_logged_without_its_token(self):
        with tempfile.TemporaryDirectory() as folder:
            process = subprocess.Popen(
                [sys.executable, os.path.join(DEMO, "school.py"), "--data", os.path.join(folder, "school"),
                 "--free-ports", "--no-bots", "--media-server", os.environ.get("LUMO_MEDIA_SERVER", "")],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            output = []
            reader = threading.Thread(target=lambda: output.extend(iter(process.stdout.readline, b"")), daemon=True)
            reader.start()
            try:
                self.wait_for(lambda: b"school ready" in b"".join(output) or process.poll() is not None)
                self.assertIn(b"school ready", b"".join(output), b"".join(output).decode(errors="replace"))
                with open(os.path.join(folder, "school", "school.json"), encoding="utf-8") as f:
                    plain = json.load(f)["clientConfig"]["net/resolver"]
                host, port = plain.rsplit(":", 1)
                with socket.create_connection((host, int(port)), timeout=10) as connection:
                    # Longer than the parser takes, so it quotes the line.
                    connection.sendall(b"GET /d?token=SECRET-TOKEN-1&x=" + b"a" * 9000 + b" HTTP/1.1\r\n\r\n")
                    connection.recv(1024)
                self.wait_for(lambda: b"Error handling request" in b"".join(output))
                text = b"".join(output).decode(errors="replace")
                self.assertIn("token=***", text)
                self.assertNotIn("SECRET-TOKEN-1", text)
            finally:
                process.terminate()
                process.wait(60)
                reader.join(10)
                process.stdout.close()
            self.assertEqual(process.returncode, 0)

    @staticmethod
    def wait_for(condition):
        deadline = time.monotonic() + START_BOUND
        while not condition() and time.monotonic() < deadline:
            time.sleep(0.1)


def children_of(pid):
    pids = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task), encoding="ascii") as f:
            pids.extend(int(child) for child in f.read().split())
    return pids


def runs(pid):
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class ClosedTerminalTest(unittest.TestCase):
    def test_sighup_to_the_group_stops_every_part_and_frees_the_ports(self):
        # As scripts/run.sh runs it: in the terminal's process group, its
        # output going through tee, which a closed terminal ends as well.
        # Prosody, the media server and the bots run in sessions of their
        # own, so only the school can end them.
        with tempfile.TemporaryDirectory() as folder:
            console = os.path.join(folder, "console.log")
            process = subprocess.Popen(
                [sys.executable, "-u", os.path.join(DEMO, "school.py"), "--data", os.path.join(folder, "school"),
                 "--free-ports", "--class-minutes", "0", "--media-server", os.environ.get("LUMO_MEDIA_SERVER", "")],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, process_group=0)
            tee = subprocess.Popen(["tee", console], stdin=process.stdout, stdout=subprocess.DEVNULL,
                                   process_group=process.pid)
            process.stdout.close()
            parts = []
            try:
                ConsoleTest.wait_for(lambda: "school ready" in read(console) or process.poll() is not None)
                self.assertIn("school ready", read(console), read(console))
                parts = children_of(process.pid)
                # Prosody, the media server, the teacher and the classmate.
                self.assertEqual(len(parts), 4, read(console))
                with open(os.path.join(folder, "school", "school.json"), encoding="utf-8") as f:
                    description = json.load(f)
                ports = [description["webApi"]["port"], description["xmpp"]["port"], description["xmpp"]["httpPort"],
                         description["media"]["port"],
                         int(description["clientConfig"]["net/resolver"].rsplit(":", 1)[1])]
                os.killpg(process.pid, signal.SIGHUP)
                process.wait(START_BOUND)
                for pid in parts:
                    self.assertFalse(runs(pid), "process %d of the school still runs" % pid)
                for port in ports:
                    self.assertEqual(school.listening_sockets(port), set(), "port %d is still taken" % port)
                self.assertEqual(process.returncode, 0)
            finally:
                for pid in [process.pid] + parts:
                    if runs(pid):
                        os.kill(pid, signal.SIGKILL)
                process.wait(START_BOUND)
                tee.wait(START_BOUND)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


if __name__ == "__main__":
    unittest.main()
