#!/usr/bin/python3
"""Every address the client's web API layer can send is one the demo school
answers. The addresses are read from the client's own endpoint tables (the
`const Endpoint kName{host, method, "path", ...}` entries of net_gate/src),
so an endpoint added to the client without a route here fails this test.

Each one is asked with the client's method, without parameters, of the
school's web API built in-process on a fresh data folder (the error-log
collector's of the plain-HTTP listener): it must answer with JSON, never
"404 Not Found"."""

import asyncio
import glob
import json
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))

from aiohttp.test_utils import TestClient, TestServer  # noqa: E402

from web_api import server, store  # noqa: E402

ENDPOINT = re.compile(r'const\s+Endpoint\s+(\w+)\s*\{\s*([\w:]+)\s*,\s*HttpMethod::(\w+)\s*,\s*"([^"]+)"')
HOST_ALIAS = re.compile(r'constexpr\s+HostRole\s+(\w+)\s*=\s*(HostRole::\w+)\s*;')


def client_endpoints():
    """(name, host role, method, path) of every endpoint the client defines."""
    endpoints = []
    definitions = 0
    for path in sorted(glob.glob(os.path.join(ROOT, "net_gate", "src", "*.cpp"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        definitions += len(re.findall(r'const\s+Endpoint\s+\w+\s*\{', text))
        aliases = dict(HOST_ALIAS.findall(text))
        for name, host, method, address in ENDPOINT.findall(text):
            endpoints.append((name, aliases.get(host, host), method, address.split("?")[0]))
    return endpoints, definitions


class RoutesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        secrets = {role: {"password": "pw-" + role} for role, *_ in store.ACCOUNTS}
        cls.store = store.Store(os.path.join(cls.folder.name, "school.sqlite"), secrets)
        cls.school = server.School(cls.store, "https://localhost:1", "1.0.0",
                                   os.path.join(cls.folder.name, "sms.log"))

    @classmethod
    def tearDownClass(cls):
        cls.store.db.close()
        cls.folder.cleanup()

    def test_the_tables_are_read_whole(self):
        endpoints, definitions = client_endpoints()
        # Every definition matched, so none escapes the check below.
        self.assertEqual(len(endpoints), definitions)
        self.assertIn(("kOthersInfo", "HostRole::Classroom", "Get", "/api/interaction/get-others-info"),
                      endpoints)

    def test_every_client_endpoint_is_routed(self):
        endpoints, _ = client_endpoints()
        self.assertTrue(endpoints)
        unanswered = asyncio.run(self._ask_all(endpoints))
        self.assertEqual(unanswered, [])

    async def _ask_all(self, endpoints):
        unanswered = []
        api = TestClient(TestServer(server.make_api_app(self.school)))
        plain = TestClient(TestServer(server.make_plain_app()))
        await api.start_server()
        await plain.start_server()
        try:
            for name, host, method, path in endpoints:
                client = plain if host == "HostRole::Collector" else api
                http_method = "GET" if method == "Get" else "POST"
                async with client.request(http_method, path) as answer:
                    body = await answer.text()
                try:
                    json.loads(body)
                    parsed = True
                except ValueError:
                    parsed = False
                if answer.status != 200 or not parsed:
                    unanswered.append("%s %s %s: HTTP %d" % (name, http_method, path, answer.status))
        finally:
            await api.close()
            await plain.close()
        return unanswered


if __name__ == "__main__":
    unittest.main()
