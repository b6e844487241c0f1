#!/usr/bin/python3
"""scripts/run.sh's two questions to demo/client_config.py: does the program
folder's configuration name a real school (then the demo stays off), and
writing the school's keys keeps the user's other keys."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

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


if __name__ == "__main__":
    unittest.main()
