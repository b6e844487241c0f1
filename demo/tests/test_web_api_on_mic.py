#!/usr/bin/python3
"""The demo school's invitations to the mic, in process on 127.0.0.1 with a
fresh store and a stand-in for the scripted teacher's control socket: only a
student in the class's chat room and off the queue is invited, an
invitation ends when he leaves the room or when nobody answers it in time,
and a student's raised hand reaches the teacher also while he is invited."""

import asyncio
import os
import sys
import tempfile
import unittest

import aiohttp
from aiohttp import web

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from web_api import server, store  # noqa: E402

import web_api_accounts  # noqa: E402
from web_api_accounts import PASSWORDS  # noqa: E402

COURSE = str(store.LIVE_COURSE)
# The client refuses an unanswered invitation 16 s after showing it.
CLIENT_REFUSES_AFTER_S = 16
# Long after anyone could still answer.
LONG_AFTER_S = 120


class FakeClock:
    def __init__(self):
        self.now = 1_000_000.0

    def __call__(self):
        return self.now


class OnMicTest(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.store = await asyncio.to_thread(store.Store, os.path.join(self.folder.name, "school.sqlite"), PASSWORDS)
        self.addCleanup(self.store.db.close)
        # What the scripted teacher hears from the web API.
        self.told = asyncio.Queue()
        control = os.path.join(self.folder.name, "teacherControl")
        self.teacher = await asyncio.start_unix_server(self._teacher_hears, control)
        self.clock = FakeClock()
        self.school = server.School(self.store, "https://localhost:1", "1.0.0",
                                    os.path.join(self.folder.name, "sms.log"), control)
        self.school.clock = self.clock
        self.runner = web.AppRunner(server.make_api_app(self.school), access_log=None)
        await self.runner.setup()
        site = web.TCPSite(self.runner, "127.0.0.1", 0)
        await site.start()
        self.base = "http://127.0.0.1:%d" % site._server.sockets[0].getsockname()[1]
        self.http = aiohttp.ClientSession()
        self.tokens = {role: await self.sign_in(role) for role in ("student", "classmate1", "teacher")}
        self.uid = {role: self.store.uid_of(role) for role in ("student", "classmate1")}
        self.assertEqual(await self.call("teacher", "/api/live/start", chapterId=str(store.LIVE_CHAPTER)),
                         (0, "ok"))

    async def asyncTearDown(self):
        await self.http.close()
        await self.runner.cleanup()
        self.teacher.close()
        await self.teacher.wait_closed()

    async def _teacher_hears(self, reader, writer):
        line = await reader.readline()
        await self.told.put(line.decode("utf-8").strip())
        writer.write(b"ok\n")
        await writer.drain()
        writer.close()

    async def heard(self):
        """The next line the teacher hears."""
        try:
            return await asyncio.wait_for(self.told.get(), 30)
        except asyncio.TimeoutError:
            self.fail("the teacher heard nothing within 30 s")

    async def sign_in(self, role):
        return await web_api_accounts.sign_in(self, self.http, self.base, role)

    async def call(self, role, path, **params):
        """(status, msg) of the web API's answer to `role`'s request."""
        params.update(token=self.tokens[role], courseId=COURSE)
        async with self.http.post(self.base + path, data=params) as answer:
            self.assertEqual(answer.status, 200, path)
            result = await answer.json(content_type=None)
        return result["status"], result["msg"]

    async def room_holds(self, *roles):
        """The teacher reports who is in the class's chat room."""
        accids = ",".join(str(self.store.uid_of(role)) for role in roles)
        self.assertEqual(await self.call("teacher", "/api/demo/room-members", accids=accids), (0, "ok"))

    async def invite(self, role):
        return await self.call("teacher", "/api/interaction/invite-student", studentId=str(self.uid[role]))

    async def accept(self, role):
        return (await self.call(role, "/api/interaction/accept-invite"))[0]

    def queue(self):
        return {row["uid"]: row["status"] for row in self.store.hands(store.LIVE_COURSE)}

    async def test_only_a_student_in_the_chat_room_is_invited(self):
        await self.room_holds("teacher", "classmate1")
        status, msg = await self.invite("student")
        self.assertEqual((status, msg), (server.NOT_FOUND, "该学生不在聊天室里"))
        self.assertNotIn(self.uid["student"], self.queue())
        self.assertEqual(await self.accept("student"), server.NOT_FOUND)
        self.assertEqual(await self.invite("classmate1"), (0, "ok"))
        self.assertEqual(await self.accept("classmate1"), 0)

    async def test_only_the_teacher_or_a_manager_says_who_is_in_the_chat_room(self):
        def accids(*roles):
            return ",".join(str(self.store.uid_of(role)) for role in roles)

        self.tokens["manager"] = await self.sign_in("manager")
        await self.room_holds("teacher", "classmate1")
        # A student who is not in the room cannot put himself there to be
        # invited, nor can a classmate take him out of it.
        for role in ("student", "classmate1"):
            status, _ = await self.call(role, "/api/demo/room-members", accids=accids("teacher", "student"))
            self.assertEqual(status, server.NOT_ALLOWED, role)
        self.assertEqual(await self.invite("student"), (server.NOT_FOUND, "该学生不在聊天室里"))
        self.assertEqual(await self.call("manager", "/api/demo/room-members",
                                         accids=accids("teacher", "student", "classmate1")), (0, "ok"))
        self.assertEqual(await self.invite("student"), (0, "ok"))
        status, _ = await self.call("classmate1", "/api/demo/room-members", accids=accids("teacher", "classmate1"))
        self.assertEqual(status, server.NOT_ALLOWED)
        self.assertEqual(await self.accept("student"), 0)

    async def test_a_student_who_leaves_the_chat_room_is_no_longer_invited(self):
        await self.room_holds("teacher", "student", "classmate1")
        for role in ("student", "classmate1"):
            self.assertEqual(await self.invite(role), (0, "ok"))
        # The student's invitation never reached him: he was removed from the
        # room, or had just left the class.
        await self.room_holds("teacher", "classmate1")
        self.assertEqual(await self.accept("student"), server.NOT_FOUND)
        self.assertEqual(await self.accept("classmate1"), 0)
        # Back in the room he is not invited until the teacher asks again.
        await self.room_holds("teacher", "student", "classmate1")
        self.assertEqual(await self.accept("student"), server.NOT_FOUND)

    async def test_an_unanswered_invitation_lapses_after_the_clients_countdown(self):
        await self.room_holds("teacher", "student", "classmate1")
        for role in ("student", "classmate1"):
            self.assertEqual(await self.invite(role), (0, "ok"))
        # Still open when the client's countdown ends: its answer may be on the way.
        self.clock.now += CLIENT_REFUSES_AFTER_S
        self.assertEqual(await self.accept("classmate1"), 0)
        # Nobody answered (the invitation never reached the client): it lapsed.
        self.clock.now += LONG_AFTER_S
        self.assertEqual(await self.accept("student"), server.NOT_FOUND)
        self.assertEqual(self.queue(), {self.uid["classmate1"]: store.HAND_AGREED})
        # Invited again before it lapsed, he has the whole time again.
        self.assertEqual(await self.invite("student"), (0, "ok"))
        self.clock.now += server.INVITATION_LAPSE_S - 1
        self.assertEqual(await self.invite("student"), (0, "ok"))
        self.clock.now += server.INVITATION_LAPSE_S - 1
        self.assertEqual(await self.accept("student"), 0)

    async def test_an_accepted_invitation_is_announced_to_the_room(self):
        """The student's client goes on the mic on the room's word that he
        accepted: the teacher hears it from the school, as he hears an
        agreement; a refused or lapsed acceptance says nothing."""
        await self.room_holds("teacher", "student")
        self.assertEqual(await self.accept("student"), server.NOT_FOUND)
        self.assertEqual(await self.invite("student"), (0, "ok"))
        self.assertEqual(await self.accept("student"), 0)
        self.assertEqual(self.queue(), {self.uid["student"]: store.HAND_AGREED})
        self.assertEqual(await self.heard(), "accepted %d" % self.uid["student"])
        self.assertTrue(self.told.empty())

    async def test_an_invited_students_raised_hand_reaches_the_teacher(self):
        await self.room_holds("teacher", "student")
        self.assertEqual(await self.invite("student"), (0, "ok"))
        self.assertEqual(await self.call("student", "/api/interaction/raise-hand"), (0, "ok"))
        # The teacher's queue shows him waiting, the teacher hears of it, and
        # agreeing puts him on the mic.
        self.assertEqual(self.queue(), {self.uid["student"]: store.HAND_WAITING})
        self.assertEqual(await self.heard(), "hands")
        self.assertEqual(await self.call("teacher", "/api/interaction/agree-in-channel",
                                         studentId=str(self.uid["student"])), (0, "ok"))
        self.assertEqual(await self.accept("student"), server.NOT_FOUND)

    async def test_a_student_in_the_queue_is_not_invited(self):
        """An invitation goes to a student off the queue only: one on the mic
        would be taken off it by the refusal his client's countdown sends, and
        one waiting is agreed to, not invited."""
        await self.room_holds("teacher", "student")
        student = str(self.uid["student"])
        on_mic = (server.NOT_ALLOWED, "该学生已在麦上")
        in_queue = (server.NOT_ALLOWED, "该学生已在举手列表里")
        cases = [
            ("waiting", ["/api/interaction/raise-hand"], store.HAND_WAITING, in_queue),
            ("agreed", ["/api/interaction/raise-hand", "agree"], store.HAND_AGREED, on_mic),
            ("talking", ["/api/interaction/raise-hand", "agree", "/api/interaction/in-channel"],
             store.HAND_TALKING, on_mic),
            ("push failed", ["/api/interaction/raise-hand", "agree", "/api/interaction/push-stream-fail"],
             store.HAND_FAILED, in_queue),
        ]
        for name, steps, held, refusal in cases:
            with self.subTest(name):
                self.store.drop_hand(store.LIVE_COURSE, self.uid["student"])
                for step in steps:
                    if step == "agree":
                        result = await self.call("teacher", "/api/interaction/agree-in-channel", studentId=student)
                    else:
                        result = await self.call("student", step)
                    self.assertEqual(result[0], 0, step)
                self.assertEqual(self.queue(), {self.uid["student"]: held})
                self.assertEqual(await self.invite("student"), refusal)
                # Still as he was: no invitation to answer, and his entry kept.
                self.clock.now += LONG_AFTER_S
                self.assertEqual(self.queue(), {self.uid["student"]: held})
                self.assertEqual(await self.accept("student"), server.NOT_FOUND)
                self.assertEqual(self.queue(), {self.uid["student"]: held})
        # Off the queue, he is invited again.
        self.assertEqual((await self.call("student", "/api/interaction/out-channel"))[0], 0)
        self.assertEqual(await self.invite("student"), (0, "ok"))


if __name__ == "__main__":
    unittest.main()
