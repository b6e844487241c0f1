#!/usr/bin/python3
"""scripts/run.sh's two questions to demo/client_config.py: does the program
folder's configuration name a real school (then the demo stays off), and
writing the school's keys keeps the user's other lines byte for byte and
the file private."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, DEMO)

import client_config  # noqa: E402


class ClientConfigTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.ini = os.path.join(self.folder.name, "clientConfig.ini")

    def tearDown(self):
        self.folder.cleanup()

    def write_ini(self, text):
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write(text)

    def test_real_school_is_any_api_host_not_on_this_machine(self):
        cases = [
            ("[api]\nmain=api.school.example\n", True),
            ('[api]\nmain="api.school.example:8443"\n', True),
            ("[api]\nmain=localhost:18443\n", False),
            ('[api]\nmain="127.0.0.1:18443"\n', False),
            ("[im]\nbackend=xmpp\n", False),  # built-in hosts: no school named
        ]
        for text, real in cases:
            with self.subTest(text=text):
                self.write_ini(text)
                self.assertEqual(client_config.names_real_school(self.ini), real)
        os.remove(self.ini)
        self.assertFalse(client_config.names_real_school(self.ini))

    def test_real_school_is_found_beside_bytes_that_are_not_utf8(self):
        # A comment saved in another encoding (GBK, Latin-1) must not hide
        # the school: write() would then put the demo's address over it.
        cases = [
            (b'[api]\nmain="school.example.com:443"\n; caf\xe9\n', True),
            (b"; \xb1\xb8\xd7\xa2\n[api]\nmain=school.example.com\n", True),
            (b"[api]\nmain=localhost:18443\n; caf\xe9\n", False),
        ]
        for data, real in cases:
            with self.subTest(data=data):
                with open(self.ini, "wb") as f:
                    f.write(data)
                self.assertEqual(client_config.names_real_school(self.ini), real)

    def names_real_school_command(self, path):
        return subprocess.run([sys.executable, os.path.join(DEMO, "client_config.py"), "names-real-school", path],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).returncode

    def test_the_command_tells_a_failed_check_from_no_real_school(self):
        # run.sh starts the demo (and writes over the file) only on the
        # answer "no real school"; a check that failed must not read as one.
        def answer(data):
            if data is None:
                if os.path.exists(self.ini):
                    os.remove(self.ini)
            else:
                with open(self.ini, "wb") as f:
                    f.write(data)
            return self.names_real_school_command(self.ini)

        no_school = answer(b"[api]\nmain=localhost:18443\n")
        self.assertNotEqual(no_school, 0)
        cases = [
            (b"[api]\nmain=school.example.com\n", 0),
            (b'[api]\nmain="school.example.com:443"\n; caf\xe9\n', 0),
            (b'[api]\nmain="127.0.0.1:18443"\n; caf\xe9\n', no_school),
            (b"[im]\nbackend=xmpp\n", no_school),
            (None, no_school),
        ]
        for data, code in cases:
            with self.subTest(data=data):
                self.assertEqual(answer(data), code)
        # A file that cannot be read at all: the check fails, and says neither.
        os.mkdir(self.ini)
        self.assertNotIn(self.names_real_school_command(self.ini), (0, no_school))

    def test_writing_keeps_other_keys_and_replaces_the_schools(self):
        self.write_ini("[skin]\nname=blue\n[api]\nmain=localhost:1\n[video]\nmicSource=test\n")
        school = os.path.join(self.folder.name, "school.json")
        with open(school, "w", encoding="utf-8") as f:
            json.dump({"clientConfig": {"api/main": "localhost:18443", "video/playUrl": 'rtsp://h/"{room}"'}}, f)
        client_config.write(school, self.ini)
        groups = dict((name, dict(entries)) for name, entries in client_config.read_ini(self.ini))
        self.assertEqual(groups["skin"], {"name": "blue"})
        self.assertEqual(client_config.unquoted(groups["api"]["main"]), "localhost:18443")
        self.assertEqual(groups["video"]["micSource"], "test")
        self.assertEqual(client_config.unquoted(groups["video"]["playUrl"]), 'rtsp://h/"{room}"')

    def write_school(self, values):
        school = os.path.join(self.folder.name, "school.json")
        with open(school, "w", encoding="utf-8") as f:
            json.dump({"clientConfig": values}, f)
        return school

    def test_writing_keeps_every_other_line_byte_for_byte(self):
        original = (b"; notes before any group\r\n"
                    b"top=1\n"
                    b"\n"
                    b"[skin]\n"
                    b"; blue is calm \xff\n"
                    b"name=blue\n"
                    b"\n"
                    b"[api]\r\n"
                    b"main=localhost:1\r\n"
                    b"# the old host\r\n"
                    b"main=localhost:2\r\n"
                    b"\r\n"
                    b"[video]\n"
                    b"micSource=device\n"
                    b"; last line without an end")
        with open(self.ini, "wb") as f:
            f.write(original)
        school = self.write_school({"api/main": "localhost:18443", "video/playUrl": "rtsp://h/{room}",
                                    "im/backend": "xmpp", "video/micSource": "test"})
        client_config.write(school, self.ini)
        with open(self.ini, "rb") as f:
            written = f.read()
        self.assertEqual(written, (b"; notes before any group\r\n"
                                   b"top=1\n"
                                   b"\n"
                                   b"[skin]\n"
                                   b"; blue is calm \xff\n"
                                   b"name=blue\n"
                                   b"\n"
                                   b"[api]\r\n"
                                   b'main="localhost:18443"\r\n'
                                   b"# the old host\r\n"
                                   b"\r\n"
                                   b"[video]\n"
                                   b'micSource="test"\n'
                                   b'playUrl="rtsp://h/{room}"\n'
                                   b"; last line without an end\n"
                                   b"\n"
                                   b"[im]\n"
                                   b'backend="xmpp"\n'))

    def test_the_written_file_is_private(self):
        school = self.write_school({"im/defaultPassword": "secret"})
        # The usual umask, under which a plain open() makes the file readable by all.
        self.addCleanup(os.umask, os.umask(0o022))
        for existing in (None, 0o644):
            with self.subTest(existing=existing):
                if existing is not None:
                    self.write_ini("[api]\nmain=localhost:1\n")
                    os.chmod(self.ini, existing)
                elif os.path.exists(self.ini):
                    os.remove(self.ini)
                client_config.write(school, self.ini)
                self.assertEqual(os.stat(self.ini).st_mode & 0o777, 0o600)


if __name__ == "__main__":
    unittest.main()
