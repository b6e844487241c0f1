#!/usr/bin/python3
"""The demo school's web API against bad input, in process on 127.0.0.1 with
a fresh store: numbers of any length answer as bad numbers, leaving a course
is for public courses only, and a sign-in's password hash leaves the other
requests running."""

import asyncio
import os
import sys
import tempfile
import threading
import unittest

import aiohttp
from aiohttp import web

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from web_api import server, store  # noqa: E402

import web_api_accounts  # noqa: E402
from web_api_accounts import PASSWORDS  # noqa: E402

HUGE = "1180591620717411303424"  # 2**70


class WebApiInputTest(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.folder = tempfile.TemporaryDirectory()
        # Seeding hashes five passwords: off the loop, as the school does.
        self.store = await asyncio.to_thread(store.Store, os.path.join(self.folder.name, "school.sqlite"), PASSWORDS)
        school = server.School(self.store, "https://localhost:1", "1.0.0", os.path.join(self.folder.name, "sms.log"))
        self.runner = web.AppRunner(server.make_api_app(school), access_log=None)
        await self.runner.setup()
        site = web.TCPSite(self.runner, "127.0.0.1", 0)
        await site.start()
        self.base = "http://127.0.0.1:%d" % site._server.sockets[0].getsockname()[1]
        self.http = aiohttp.ClientSession()

    async def asyncTearDown(self):
        await self.http.close()
        await self.runner.cleanup()
        self.store.db.close()
        self.folder.cleanup()

    async def get(self, path, **params):
        async with self.http.get(self.base + path, params=params) as answer:
            return answer.status, await answer.json(content_type=None)

    async def sign_in(self, role):
        return await web_api_accounts.sign_in(self, self.http, self.base, role)

    async def test_numbers_of_any_length_are_bad_numbers(self):
        student = await self.sign_in("student")
        teacher = await self.sign_in("teacher")
        course = str(store.LIVE_COURSE)
        cases = [
            ("/api/course/getByStudent", {"token": student, "courseId": "abc"}, "courseId"),
            ("/api/course/getByStudent", {"token": student, "courseId": HUGE}, "courseId"),
            ("/api/course/getByStudent", {"token": student, "courseId": "-" + HUGE}, "courseId"),
            ("/api/course/getByStudent", {"token": student, "courseId": "9223372036854775808"}, "courseId"),
            ("/api/course/getByStudent", {"token": student, "courseId": "２００１"}, "courseId"),
            ("/api/course/queryByStudent", {"token": student, "pageIndex": "1", "pageSize": HUGE}, "pageSize"),
            ("/api/course/addListenRecord", {"token": student, "courseId": course, "classIdFk": HUGE}, "classIdFk"),
            ("/api/interaction/agree-in-channel", {"token": teacher, "courseId": course, "studentId": HUGE},
             "studentId"),
        ]
        for path, params, key in cases:
            with self.subTest(path=path, value=params[key]):
                status, answer = await self.get(path, **params)
                self.assertEqual(status, 200)
                self.assertEqual((answer["status"], answer["msg"]), (server.BAD_REQUEST, "参数 %s 不是数字" % key))

        # An avatar with a number that long is no account's: not found, like any other.
        for name in ("100001", "99", HUGE + "0"):
            with self.subTest(avatar=name):
                async with self.http.get(self.base + "/avatars/%s.png" % name) as answer:
                    self.assertEqual(answer.status, 200 if name == "100001" else 404)

    async def test_only_public_courses_can_be_left(self):
        student = await self.sign_in("student")
        uid = self.store.uid_of("student")
        _, left = await self.get("/api/course/cancelEntered", token=student, courseId=str(store.LIVE_COURSE),
                                 courseType="5311")
        self.assertEqual(left["status"], server.NOT_ALLOWED)
        self.assertTrue(self.store.is_enrolled(uid, store.LIVE_COURSE))

        async with self.http.post(self.base + "/api/interaction/signupCourse",
                                  data={"token": student, "courseId": str(store.PUBLIC_COURSE)}) as answer:
            self.assertEqual((await answer.json(content_type=None))["status"], 0)
        self.assertTrue(self.store.is_enrolled(uid, store.PUBLIC_COURSE))
        _, left = await self.get("/api/course/cancelEntered", token=student, courseId=str(store.PUBLIC_COURSE),
                                 courseType="5311")
        self.assertEqual(left["status"], 0)
        self.assertFalse(self.store.is_enrolled(uid, store.PUBLIC_COURSE))

    async def test_a_sign_in_hash_leaves_other_requests_running(self):
        # The sign-in's hash waits until a cheap request has been answered
        # (at most 60 s): on the event loop it would wait in vain.
        hashing = threading.Event()
        cheap_answered = threading.Event()
        seen = []
        real_hash = store._hash

        def slow_hash(secret, salt):
            hashing.set()
            seen.append(cheap_answered.wait(60))
            return real_hash(secret, salt)

        store._hash = slow_hash
        self.addCleanup(setattr, store, "_hash", real_hash)
        sign_in = asyncio.create_task(self.sign_in("student"))
        for _ in range(6000):
            if hashing.is_set() or sign_in.done():
                break
            await asyncio.sleep(0.01)
        self.assertTrue(hashing.is_set())
        _, categories = await self.get("/api/cate/query")
        self.assertEqual(categories["status"], 0)
        cheap_answered.set()
        self.assertTrue(await sign_in)
        self.assertEqual(seen, [True])


if __name__ == "__main__":
    unittest.main()
