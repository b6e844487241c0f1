#!/usr/bin/python3
"""The teacher's web API calls against a recording HTTPS server on 127.0.0.1:
signed in as the client signs in, the class's requests carry what the
school reads, refusals become errors, and only waiting hands are offered
for agreement. A student leaving the mic, or taken off it, reaches the room
only as the school's queue has it. The automatic lesson reads the queue only
now and then. The school hears who is in the class's chat room as the room
tells the teacher."""

import asyncio
import json
import os
import ssl
import sys
import unittest
import xml.etree.ElementTree as ET

from aiohttp import web

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))

import bots  # noqa: E402
import classroom_im  # noqa: E402
import school_web  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "tests", "data")


class RecordingSchool:
    """Answers every path with the next prepared answer (status 0 by default) and records the request."""

    def __init__(self):
        self.requests = []  # (method, path, query pairs, form pairs)
        self.answers = {}

    async def handle(self, request):
        form = list((await request.post()).items()) if request.method == "POST" else []
        self.requests.append((request.method, request.path, list(request.query.items()), form))
        return web.json_response(self.answers.get(request.path, {"status": 0, "msg": "ok", "data": {}}))


class RecordingTestCase(unittest.IsolatedAsyncioTestCase):
    """The teacher's web API client on a recording school."""

    async def asyncSetUp(self):
        self.school = RecordingSchool()
        self.school.answers["/api/login/standard"] = {"status": 0, "data": {"token": "tok-1"}}
        app = web.Application()
        app.router.add_route("*", "/{tail:.*}", self.school.handle)
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(os.path.join(DATA, "xmpp-server.pem"), os.path.join(DATA, "xmpp-server.key"))
        self.runner = web.AppRunner(app)
        await self.runner.setup()
        site = web.TCPSite(self.runner, "127.0.0.1", 0, ssl_context=tls)
        await site.start()
        port = site._server.sockets[0].getsockname()[1]
        self.api = school_web.SchoolWebApi("https://localhost:%d" % port, os.path.join(DATA, "test-ca.pem"),
                                           "teacher_wang", "abc", course_id=7, class_id=70, chapter_id=3)

    async def asyncTearDown(self):
        await self.api.close()
        await self.runner.cleanup()


class SchoolWebApiTest(RecordingTestCase):
    def test_the_password_digest_is_the_clients(self):
        # MD5 of "abc" is 900150983cd24fb0d6963f7d28e17f72.
        self.assertEqual(school_web.password_digest("abc"), "kAFQmDzST7DWlj99KOF/cg")

    async def test_signs_in_once_then_sends_the_token_and_the_class(self):
        await self.api.agree("100001")
        await self.api.live_start(1)
        paths = [r[1] for r in self.school.requests]
        self.assertEqual(paths, ["/api/login/standard", "/api/interaction/agree-in-channel", "/api/live/start"])
        sign_in = dict(self.school.requests[0][2])
        self.assertEqual((sign_in["account"], sign_in["password"]), ("teacher_wang", "kAFQmDzST7DWlj99KOF/cg"))
        agree = dict(self.school.requests[1][2])
        self.assertEqual((agree["token"], agree["courseId"], agree["classId"], agree["studentId"]),
                         ("tok-1", "7", "70", "100001"))
        start = dict(self.school.requests[2][2])
        self.assertEqual((start["token"], start["chapterId"], start["publishType"]), ("tok-1", "3", "1"))

    async def test_the_stop_is_a_form_post(self):
        await self.api.live_stop()
        method, path, query, form = self.school.requests[-1]
        self.assertEqual((method, path, query), ("POST", "/api/live/stop", [("terminalType", "1")]))
        self.assertEqual(dict(form)["token"], "tok-1")
        self.assertEqual(dict(form)["courseId"], "7")

    async def test_a_refusal_is_an_error(self):
        self.school.answers["/api/live/mute/activate"] = {"status": 1004, "msg": "只有老师可以这样做"}
        with self.assertRaisesRegex(school_web.WebApiError, "status 1004"):
            await self.api.mute(True)

    async def test_a_sign_in_without_a_token_is_an_error(self):
        self.school.answers["/api/login/standard"] = {"status": 0, "data": {}}
        with self.assertRaises(school_web.WebApiError):
            await self.api.announce("今天讲分数")

    async def test_the_queue_keeps_only_well_formed_entries_with_their_status(self):
        self.school.answers["/api/interaction/query-raiseHandList"] = {"status": 0, "data": {"raiseHandList": [
            {"accid": 100001, "nickname": "小明", "status": 0},
            {"accid": 100002, "nickname": "小红", "status": 1},
            {"accid": "100003", "nickname": "accid as text", "status": 0},
            {"accid": 100004, "nickname": "no status"},
            "not an object"]}}
        entries = await self.api.raised_hands()
        self.assertEqual([(e.uid, e.nickname, e.status) for e in entries],
                         [("100001", "小明", school_web.HAND_WAITING), ("100002", "小红", school_web.HAND_AGREED)])



class QuietRoom:
    """The room as the lesson sees it, without a server: everything is taken
    and nobody comes in."""

    def __init__(self):
        self.joined = asyncio.Event()
        self.joined.set()
        self.sent = []
        self.account = "100010"
        self.occupants = {}  # nick -> account
        self.on_room_message = self.on_private_message = self.on_joined = self.on_members_changed = None

    async def send_room(self, msg_type, body="", attach="", ext="", fromext=""):
        self.sent.append(attach or body)

    def set_subject(self, text):
        pass

    async def set_voice(self, voiced):
        pass

    async def member_present(self, ignored_accounts):
        await asyncio.Event().wait()


class LessonLoadTest(RecordingTestCase):
    async def test_the_lesson_does_not_poll_the_queue_twice_a_second(self):
        room = QuietRoom()
        teacher = bots.TeacherBot(room, self.api, {"uid": 100010, "nick": "王老师"}, {"courseId": 7}, "/nonexistent")
        lesson = asyncio.ensure_future(teacher.lesson(0, {"100010"}))
        try:
            queue_reads = lambda: sum(1 for r in self.school.requests
                                      if r[1] == "/api/interaction/query-raiseHandList")
            while queue_reads() == 0:
                await asyncio.sleep(0.05)
            # Three seconds after its first look, the lesson has not looked
            # again (it looked six times in that while when it polled).
            await asyncio.sleep(3)
            self.assertEqual(queue_reads(), 1)
        finally:
            lesson.cancel()
            await asyncio.gather(lesson, return_exceptions=True)


class LeavingTheMicTest(RecordingTestCase):
    """The room hears of a student leaving the mic with the name the school
    shows for him, and only once the school's queue agrees."""

    QUEUE = "/api/interaction/query-raiseHandList"

    async def asyncSetUp(self):
        await super().asyncSetUp()
        self.room = QuietRoom()
        self.teacher = bots.TeacherBot(self.room, self.api, {"uid": 100010, "nick": "王老师"}, {"courseId": 7},
                                       "/nonexistent")

    def queue_lists(self, *entries):
        self.school.answers[self.QUEUE] = {"status": 0, "data": {"raiseHandList": [
            {"accid": uid, "nickname": nick, "headIcon": "https://pic/%d.png" % uid, "status": status}
            for uid, nick, status in entries]}}

    def sent_events(self):
        return [json.loads(attach) for attach in self.room.sent]

    def paths(self):
        return [r[1] for r in self.school.requests if r[1] != "/api/login/standard"]

    async def test_a_student_who_left_is_announced_with_the_schools_name(self):
        self.school.answers["/api/interaction/get-others-info"] = {
            "status": 0, "data": {"nickname": "小明", "headImg": "https://pic/100001.png"}}
        self.queue_lists((100002, "小红", school_web.HAND_TALKING))
        self.assertEqual(await self.teacher.dispatch("left 100001"), "ok announced 100001 left")
        self.assertEqual(self.sent_events(), [{"msgType": "newOutChannel", "accid": "100001", "nickname": "小明",
                                               "headIcon": "https://pic/100001.png"}])
        self.assertEqual(self.paths(), [self.QUEUE, "/api/interaction/get-others-info"])
        self.assertEqual(dict(self.school.requests[-1][2])["userId"], "100001")

    async def test_an_accepted_invitation_is_announced_as_the_queue_holds_it(self):
        cases = [
            ("agreed", [(100001, "小明", school_web.HAND_AGREED)], "ok announced 100001 accepted",
             [{"msgType": "acceptInvite", "accid": "100001", "nickname": "小明",
               "headIcon": "https://pic/100001.png"}]),
            ("waiting", [(100001, "小明", school_web.HAND_WAITING)],
             "error the queue does not hold 100001 on the mic", []),
            ("not listed", [], "error the queue does not hold 100001 on the mic", []),
        ]
        for name, entries, answer, sent in cases:
            with self.subTest(name):
                self.room.sent.clear()
                self.queue_lists(*entries)
                self.assertEqual(await self.teacher.dispatch("accepted 100001"), answer)
                self.assertEqual(self.sent_events(), sent)

    async def test_an_invitation_reaches_the_room_only_when_the_school_accepts_it(self):
        invite = "/api/interaction/invite-student"
        cases = [
            ("accepted", {"status": 0, "data": {}}, "ok invited 100001",
             [invite, "/api/interaction/get-others-info"],
             [{"msgType": "inviteJoinInChannel", "accid": "100001", "nickname": "小明",
               "headIcon": "https://pic/100001.png"}]),
            ("on the mic", {"status": 1004, "msg": "该学生已在麦上"},
             "error %s: status 1004 该学生已在麦上" % invite, [invite], []),
            ("not in the room", {"status": 1005, "msg": "该学生不在聊天室里"},
             "error %s: status 1005 该学生不在聊天室里" % invite, [invite], []),
        ]
        self.school.answers["/api/interaction/get-others-info"] = {
            "status": 0, "data": {"nickname": "小明", "headImg": "https://pic/100001.png"}}
        for name, answer_of_school, answer, paths, sent in cases:
            with self.subTest(name):
                self.school.requests.clear()
                self.room.sent.clear()
                self.school.answers[invite] = answer_of_school
                self.assertEqual(await self.teacher.dispatch("invite 100001"), answer)
                self.assertEqual(self.paths(), paths)
                asked = dict(self.school.requests[-len(paths)][2])
                self.assertEqual((asked["token"], asked["courseId"], asked["classId"], asked["studentId"]),
                                 ("tok-1", "7", "70", "100001"))
                self.assertEqual(self.sent_events(), sent)

    async def test_a_student_the_queue_still_lists_is_not_announced(self):
        self.queue_lists((100001, "小明", school_web.HAND_TALKING))
        answer = await self.teacher.dispatch("left 100001")
        self.assertTrue(answer.startswith("error the queue still lists 100001"), answer)
        self.assertEqual(self.room.sent, [])

    async def test_the_teacher_takes_a_student_off_the_web_api_first(self):
        self.queue_lists((100001, "小明", school_web.HAND_TALKING), (100002, "小红", school_web.HAND_WAITING))
        self.assertEqual(await self.teacher.dispatch("kick 100001"), "ok took 100001 off the mic")
        self.assertEqual(self.paths(), [self.QUEUE, "/api/interaction/kick-student"])
        self.assertEqual(dict(self.school.requests[-1][2])["studentId"], "100001")
        self.assertEqual(self.sent_events(), [{"msgType": "kickOutOfChannel", "accid": "100001", "nickname": "小明",
                                               "headIcon": "https://pic/100001.png"}])

    async def test_a_student_without_an_entry_is_not_taken_off(self):
        self.queue_lists((100002, "小红", school_web.HAND_TALKING))
        answer = await self.teacher.dispatch("kick 100001")
        self.assertTrue(answer.startswith("error 100001 is neither on the mic nor waiting"), answer)
        self.assertEqual(self.paths(), [self.QUEUE])
        self.assertEqual(self.room.sent, [])


class RoomMembersTest(RecordingTestCase):
    """The teacher tells the school who is in the class's chat room each time
    that changes, so that the school invites nobody outside it."""

    MEMBERS = "/api/demo/room-members"

    async def asyncSetUp(self):
        await super().asyncSetUp()
        self.room = QuietRoom()
        self.teacher = bots.TeacherBot(self.room, self.api, {"uid": 100010, "nick": "王老师"}, {"courseId": 7},
                                       "/nonexistent")

    async def reported(self, count):
        """The room-member reports once there are `count` of them (at most 30 s)."""
        for _ in range(600):
            reports = [dict(r[3]) for r in self.school.requests if r[1] == self.MEMBERS]
            if len(reports) >= count:
                return reports
            await asyncio.sleep(0.05)
        self.fail("the school heard %d room-member reports, not %d" % (len(reports), count))

    async def test_the_school_hears_each_change_of_the_rooms_members(self):
        self.room.occupants = {"王老师": "100010", "小明": "100001", "小红": "100002"}
        self.room.on_members_changed()
        first, = await self.reported(1)
        self.assertEqual((first["token"], first["courseId"], first["accids"]), ("tok-1", "7", "100001,100002,100010"))
        # A member's presence that changes nobody's place is not reported;
        # the next leaving is.
        self.room.on_members_changed()
        del self.room.occupants["小明"]
        self.room.on_members_changed()
        reports = await self.reported(2)
        self.assertEqual([r["accids"] for r in reports], ["100001,100002,100010", "100002,100010"])

    async def test_a_report_the_school_refused_is_sent_again(self):
        self.school.answers[self.MEMBERS] = {"status": 1004, "msg": "busy"}
        self.room.occupants = {"王老师": "100010", "小明": "100001"}
        self.room.on_members_changed()
        await self.reported(1)
        del self.school.answers[self.MEMBERS]
        reports = await self.reported(2)
        self.assertEqual(reports[1]["accids"], "100001,100010")


class RoomPresenceTest(unittest.IsolatedAsyncioTestCase):
    """The room's presences as the teacher's IM link reads them: the members
    are told once the teacher's own join shows the whole room, then on each
    arrival and leaving, and not while the teacher is out of the room."""

    ROOM = "880001@conference.im.lumo.test"

    def setUp(self):
        xmpp = {"domain": "im.lumo.test", "muc": "conference.im.lumo.test", "upload": "upload.im.lumo.test",
                "host": "127.0.0.1", "port": "1"}
        self.im = classroom_im.ClassroomIm("100010", "pw", xmpp, os.path.join(DATA, "test-ca.pem"), "王老师", "")
        self.im.room_jid = self.ROOM
        self.told = []
        self.im.on_members_changed = lambda: self.told.append(sorted(filter(None, self.im.occupants.values())))

    def presence(self, nick, account, leaving=False):
        stanza = self.im.make_presence(pfrom="%s/%s" % (self.ROOM, nick), pto="100010@im.lumo.test/teacher",
                                       ptype="unavailable" if leaving else None)
        x = ET.SubElement(stanza.xml, "{%s}x" % classroom_im.MUC_USER_NS)
        ET.SubElement(x, "{%s}item" % classroom_im.MUC_USER_NS, jid="%s@im.lumo.test/pc" % account,
                      role="none" if leaving else "participant", affiliation="none")
        self.im._presence(stanza)

    async def test_members_are_told_from_the_teachers_join_on(self):
        self.presence("小明", "100001")
        self.presence("小红", "100002")
        self.assertEqual(self.told, [])
        self.presence("王老师", "100010")
        self.assertEqual(self.told, [["100001", "100002", "100010"]])
        self.presence("小刚", "100003")
        self.presence("小明", "100001", leaving=True)
        self.assertEqual(self.told[1:], [["100001", "100002", "100003", "100010"], ["100002", "100003", "100010"]])
        # Out of the room, the teacher knows nothing of it; back in, the room
        # lists whoever is there then.
        self.presence("王老师", "100010", leaving=True)
        self.presence("小红", "100002")
        self.assertEqual(len(self.told), 3)
        self.presence("王老师", "100010")
        self.assertEqual(self.told[3:], [["100002", "100010"]])


if __name__ == "__main__":
    unittest.main()
