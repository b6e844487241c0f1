"""The demo school's web API over HTTPS (aiohttp): every request the student
client makes, answered in the shapes the client reads, plus the teacher's
class controls, each checked against the caller's role in the class.

Beside it, a plain-HTTP listener answers the client's HTTP name resolver
("/d?dn=<host>": every demo host is 127.0.0.1) and its error-log collector.

All parameters come from outside: they are parsed into numbers or passed to
SQLite as bound values, never pasted into statements."""

import asyncio
import functools
import inspect
import json
import logging
import re
import time
import urllib.parse
import uuid

from aiohttp import web

from . import pictures, store
from .store import HAND_AGREED, HAND_FAILED, HAND_INVITED, HAND_TALKING, HAND_WAITING

log = logging.getLogger("web_api")

# The web API's status codes for the failures the demo can have.
BAD_REQUEST = 1
SIGNED_OUT = 1001
WRONG_PASSWORD = 1002
WRONG_CODE = 1003
NOT_ALLOWED = 1004
NOT_FOUND = 1005
NOT_OFFERED = 1006

# Codes the client reads.
LIVE_NOW, NOT_LIVE, CHAPTER_ENDED = 6101, 6100, 6102
COURSE_TYPE, PUBLIC_COURSE_TYPE = 5310, 5311
ON_SALE, IN_CLASS = 1410, 1313
STUDENT_ROLE, TEACHER_ROLE, ASSISTANT_ROLE = 0, 5701, 5702
CAMERA_PUBLISH = 1
SUPERVISION_PHONE = "400-000-0000"
# An invitation to the mic that nobody answers lapses after this long. The
# client refuses by itself 16 s after showing it (a countdown from 15); the
# rest is room for the invitation's way to the client and the answer's way
# back. An invitation that never reached a client is answered by nobody.
INVITATION_LAPSE_S = 30
# How long telling the scripted teacher about the queue may take.
TELL_TIMEOUT_S = 15
SCHOOL_NAME = "LUMO 演示学校"

_json = functools.partial(json.dumps, ensure_ascii=False)


class ApiError(Exception):
    def __init__(self, status, msg):
        super().__init__(msg)
        self.status = status
        self.msg = msg


# A number from outside: ASCII digits with an optional minus, within SQLite's
# signed 64-bit integers (a longer one is no id of this school, and SQLite
# refuses to bind it).
_NUMBER = re.compile(r"-?[0-9]{1,19}")
_NUMBER_RANGE = range(-2 ** 63, 2 ** 63)


def parse_number(key, value):
    """`value` of parameter `key` as an int; anything else, however long, is
    the same bad request."""
    if value is None or not _NUMBER.fullmatch(value) or int(value) not in _NUMBER_RANGE:
        raise ApiError(BAD_REQUEST, "参数 %s 不是数字" % key)
    return int(value)


class Call:
    """One request's parameters (query and form body together) and the
    school it is for."""

    def __init__(self, school, params):
        self.school = school
        self.store = school.store
        self.params = params

    def text(self, key, default=""):
        return self.params.get(key, default)

    def number(self, key, default=None):
        value = self.params.get(key)
        if value is None or value == "":
            if default is not None:
                return default
            raise ApiError(BAD_REQUEST, "缺少参数 %s" % key)
        return parse_number(key, value)

    def uid(self):
        uid = self.store.uid_of_token(self.text("token"))
        if uid is None:
            raise ApiError(SIGNED_OUT, "登录已失效，请重新登录")
        return uid

    def course(self):
        course = self.store.course(self.number("courseId"))
        if course is None:
            raise ApiError(NOT_FOUND, "没有这门课程")
        # Whatever is asked of the class sees its queue without lapsed invitations.
        self.store.drop_invitations_made_before(course["id"], self.school.clock() - INVITATION_LAPSE_S)
        return course

    def controller(self):
        """The caller, who must be the class's teacher or manager."""
        uid = self.uid()
        course = self.course()
        if not self.store.may_control(uid, course["id"]):
            raise ApiError(NOT_ALLOWED, "只有本班老师或管理员可以这样做")
        return uid, course

    def member(self):
        """The caller, who must belong to the class."""
        uid = self.uid()
        course = self.course()
        if not (course["public"] or self.store.is_enrolled(uid, course["id"])
                or self.store.may_control(uid, course["id"])):
            raise ApiError(NOT_ALLOWED, "你没有报名这门课程")
        return uid, course


def _ok(data=None):
    return {"status": 0, "msg": "ok", "messageId": uuid.uuid4().hex[:12], "data": {} if data is None else data}


# ---- records in the client's shapes --------------------------------------


def _chapter_status(store, chapter):
    if chapter["ended"]:
        return CHAPTER_ENDED
    state = store.class_state(chapter["course_id"])
    return LIVE_NOW if state["live"] and state["chapter_id"] == chapter["id"] else NOT_LIVE


def _course_facts(call, course):
    store = call.store
    chapters = store.chapters(course["id"])
    teacher = store.account(course["teacher_uid"])
    live = store.class_state(course["id"])["live"]
    upcoming = [c for c in chapters if not c["ended"]]
    return {
        "chapters": chapters,
        "ended": sum(1 for c in chapters if c["ended"]),
        "teacher": teacher["nick"],
        "liveStatus": LIVE_NOW if live else NOT_LIVE,
        "nextStart": upcoming[0]["start_ms"] if upcoming else course["start_ms"],
        "nextChapterId": upcoming[0]["id"] if upcoming else 0,
    }


def _student_course(call, course):
    facts = _course_facts(call, course)
    return {"id": course["id"], "classId": course["class_id"], "period": course["period"], "placementStatus": 0,
            "typeDicFk": PUBLIC_COURSE_TYPE if course["public"] else COURSE_TYPE, "title": course["title"],
            "cover": course["cover"], "roleType": 1, "liveStatusDicFk": facts["liveStatus"],
            "unshelveDicFk": ON_SALE, "shangkeStatusDicFk": IN_CLASS, "startTimeMills": facts["nextStart"],
            "endChapterNumber": facts["ended"], "chapterNum": len(facts["chapters"]),
            "mainTeacher": facts["teacher"], "classStatus": 0}


def _teacher_course(call, course):
    facts = _course_facts(call, course)
    return {"id": course["id"], "classId": course["class_id"], "period": course["period"],
            "courseType": PUBLIC_COURSE_TYPE if course["public"] else COURSE_TYPE, "title": course["title"],
            "cover": course["cover"], "roleType": 1, "liveStatusDicFk": facts["liveStatus"],
            "unshelveDicFk": ON_SALE, "kaikeStatus": 1, "startTime": facts["nextStart"],
            "endChapterNumber": facts["ended"], "chapterNum": len(facts["chapters"]),
            "mainTeacher": facts["teacher"], "classStatus": 0}


def _public_course(call, course):
    facts = _course_facts(call, course)
    return {"id": course["id"], "classId": course["class_id"], "period": course["period"], "title": course["title"],
            "cover": course["cover"], "liveStatus": facts["liveStatus"], "nextStartTime": facts["nextStart"],
            "endChapterNum": facts["ended"], "chapterNum": len(facts["chapters"]), "teacherName": facts["teacher"],
            "chapterId": facts["nextChapterId"], "classStatus": 0}


def _chapter(call, course, chapter):
    return {"createTime": course["start_ms"], "startDate": chapter["start_ms"], "courseIdFk": course["id"],
            "classId": course["class_id"], "startTime": chapter["start_ms"], "endTime": chapter["end_ms"],
            "id": chapter["id"], "title": chapter["title"], "liveStatusDicFk": _chapter_status(call.store, chapter),
            "userIdFk": str(course["teacher_uid"]), "hideFlag": 0, "vedios": []}


def _course_detail(call, course, teacher_view):
    facts = _course_facts(call, course)
    chapters = facts["chapters"]
    detail = {
        "id": course["id"], "classId": course["class_id"], "period": course["period"], "buttonStatus": 0,
        "placementStatus": 0, "title": course["title"], "cover": course["cover"],
        "typeDicFk": PUBLIC_COURSE_TYPE if course["public"] else COURSE_TYPE,
        "roleType": str(TEACHER_ROLE if teacher_view else STUDENT_ROLE),
        "liveStatusDicFk": str(facts["liveStatus"]), "price": "0.00", "schoolName": SCHOOL_NAME,
        "unshelveDicFk": ON_SALE, "shangkeStatusDicFk": IN_CLASS, "startTimeMills": facts["nextStart"],
        "endChapterNumber": facts["ended"], "chapterNum": len(chapters), "mainTeacher": facts["teacher"],
        "supervisoryTelephone": SUPERVISION_PHONE, "classStatus": 0,
        "schoolVOs": {"id": 1, "sign": "demo", "logo": "", "name": SCHOOL_NAME, "intro": "在本机运行的演示学校",
                      "phone": SUPERVISION_PHONE},
        "simpleCourseChapterList": [{
            "courseId": course["id"], "classId": course["class_id"], "period": course["period"],
            "startDate": chapters[0]["start_ms"] if chapters else course["start_ms"],
            "endDate": chapters[-1]["end_ms"] if chapters else course["start_ms"]}],
        "courseChapter": [_chapter(call, course, c) for c in chapters],
    }
    return {"course": detail}


def _hand_list(call, course_id, with_head_icon):
    entries = []
    for row in call.store.hands(course_id):
        if row["status"] == HAND_INVITED:
            continue
        entry = {"accid": row["uid"], "nickname": row["nick"], "status": row["status"]}
        if with_head_icon:
            entry["headIcon"] = call.school.avatar_url(row["uid"])
        entries.append(entry)
    return entries


def _queue_answer(call, course_id):
    # With the pictures: the teacher's room events about a student carry his.
    return _ok({"raiseHandList": _hand_list(call, course_id, True)})


def _live_chapter(call, course, chapter):
    if chapter is None:
        return None
    return {"id": chapter["id"], "title": chapter["title"], "startDate": chapter["start_ms"],
            "startTime": chapter["start_ms"], "endTime": chapter["end_ms"],
            "liveStatusDicFk": str(_chapter_status(call.store, chapter))}


def _profile(call, account):
    return {"account": account["login"], "nickname": account["nick"], "headImg": call.school.avatar_url(account["uid"]),
            "qq": "", "email": account["login"] + "@demo.lumo.test", "phone": account["phone"]}


def _paged(call, items):
    index = max(call.number("pageIndex", 1), 1)
    size = max(call.number("pageSize", 20), 1)
    return items[(index - 1) * size:index * size]


# ---- sign-in, profile and account --------------------------------------------


async def login_standard(call):
    # The password hash takes a noticeable time: it runs on a worker thread,
    # so that the other requests go on meanwhile.
    account = call.store.password_record(call.text("account"))
    digest = call.text("password")
    matches = await asyncio.get_running_loop().run_in_executor(None, store.password_matches, account, digest)
    if not matches:
        raise ApiError(WRONG_PASSWORD, "账号或密码错误")
    return _ok({"token": call.store.issue_token(account["uid"])})


def login_phone(call):
    phone = call.text("phone")
    account = call.store.account_by_phone(phone)
    if account is None or not call.store.take_sms_code(phone, call.text("code")):
        raise ApiError(WRONG_CODE, "验证码错误或已过期")
    return _ok({"token": call.store.issue_token(account["uid"])})


def sms_send(call):
    phone = call.text("phone")
    if call.store.account_by_phone(phone) is None:
        raise ApiError(NOT_FOUND, "该手机号没有注册")
    call.school.announce_sms(phone, call.store.new_sms_code(phone))
    return _ok()


def sms_verify(call):
    if not call.store.take_sms_code(call.text("phone"), call.text("code")):
        raise ApiError(WRONG_CODE, "验证码错误或已过期")
    return _ok()


def personal_info(call):
    account = call.store.account(call.uid())
    detail = _profile(call, account)
    detail["uid"] = account["uid"]
    return _ok({"userDetail": detail})


def update_user_info(call):
    uid = call.uid()
    nick = call.text("nickname").strip()
    if nick:
        call.store.update_nick(uid, nick[:32])
    return _ok({"headImg": call.school.avatar_url(uid)})


def edit_teacher_info(call):
    if call.store.account(call.uid())["role"] != "teacher":
        raise ApiError(NOT_ALLOWED, "只有老师可以修改老师资料")
    return _ok()


def get_role(call):
    uid = call.uid()
    roles = {"teacher": TEACHER_ROLE, "manager": ASSISTANT_ROLE}
    return _ok({"role": roles.get(call.store.account(uid)["role"], STUDENT_ROLE)})


def teacher_info(call):
    account = call.store.account(call.uid())
    return _ok({"teacher": {"account": account["login"], "name": account["nick"], "teiId": str(account["uid"]),
                            "headIcon": call.school.avatar_url(account["uid"]), "qq": "", "email": "",
                            "phone": account["phone"]}})


def others_info(call):
    caller = call.uid()
    other = call.store.account(parse_number("userId", call.text("userId")))
    if other is None:
        raise ApiError(NOT_FOUND, "没有这个用户")
    profile = _profile(call, other)
    profile["uid"] = str(other["uid"])
    if other["uid"] != caller:
        # A classmate sees the name and picture, not how to reach the person.
        profile["phone"] = profile["email"] = ""
    return _ok(profile)


def phone_available(call):
    return _ok({"result": call.store.account_by_phone(call.text("phone")) is None})


def query_by_phone(call):
    account = call.store.account_by_phone(call.text("phone"))
    users = [] if account is None else [
        {"account": account["login"], "nickname": account["nick"], "loginType": 1, "vipcount": 0}]
    return _ok({"users": users})


def phone_status(call):
    account = call.store.account(call.uid())
    return _ok({"count": 1, "users": [{"phone": account["phone"]}]})


def bind_phone(call):
    call.uid()
    raise ApiError(NOT_OFFERED, "演示学校的账号已绑定手机")


def not_offered(call):
    raise ApiError(NOT_OFFERED, "演示学校不提供第三方登录")


def suggest(call):
    call.store.add_feedback(call.text("title")[:200], call.text("content")[:4000])
    return _ok()


# ---- courses -----------------------------------------------------------------


def query_by_student(call):
    courses = call.store.own_courses(call.uid())
    return _ok({"count": len(courses), "courses": [_student_course(call, c) for c in _paged(call, courses)]})


def query_by_teacher(call):
    courses = call.store.taught_courses(call.uid())
    return _ok({"count": len(courses), "courses": [_teacher_course(call, c) for c in _paged(call, courses)]})


def query_by_teach_quality(call):
    call.uid()
    return _ok({"totalItem": 0, "course": []})


def public_courses(call):
    courses = call.store.public_courses(call.text("key"))
    return _ok({"count": len(courses), "courses": [_public_course(call, c) for c in _paged(call, courses)]})


def hot_courses(call):
    return _ok({"list": [{"id": c["id"], "title": c["title"]} for c in call.store.all_courses()[:5]]})


def course_for_student(call):
    _, course = call.member()
    return _ok(_course_detail(call, course, False))


def course_for_teacher(call):
    uid = call.uid()
    course = call.course()
    if course["teacher_uid"] != uid:
        raise ApiError(NOT_ALLOWED, "这不是你的课程")
    return _ok(_course_detail(call, course, True))


def chapters(call):
    course = call.course()
    return _ok({"chapters": [_chapter(call, course, c) for c in call.store.chapters(course["id"])]})


def signed_up_courses(call):
    courses = call.store.own_courses(call.uid())
    return _ok({"courseList": [{"courseId": c["id"]} for c in _paged(call, courses)]})


def check_signup(call):
    return _ok({"result": call.store.is_enrolled(call.uid(), call.course()["id"])})


def signup(call):
    uid = call.uid()
    course = call.course()
    if not course["public"]:
        raise ApiError(NOT_ALLOWED, "这门课程需要老师安排")
    call.store.enrol(uid, course["id"])
    return _ok({"result": 1})


def cancel_entered(call):
    # The client offers leaving only for public courses; the others' places
    # are the school's to give and take.
    uid = call.uid()
    course = call.course()
    if not course["public"]:
        raise ApiError(NOT_ALLOWED, "只能退出公开课")
    call.store.leave_course(uid, course["id"])
    return _ok()


def add_listen_record(call):
    uid, course = call.member()
    call.store.add_listen_record(uid, course["id"], call.number("classIdFk", 0))
    return _ok()


def listen_records(call):
    records = call.store.listen_records(call.uid())
    return _ok({"courses": [{"courseId": c["id"], "classId": c["class_id"], "period": c["period"],
                             "title": c["title"], "cover": c["cover"],
                             "courseType": PUBLIC_COURSE_TYPE if c["public"] else COURSE_TYPE,
                             "mainTeacher": call.store.account(c["teacher_uid"])["nick"]}
                            for c in _paged(call, records)]})


def categories(call):
    return _ok({"list": [{"cateId": 1, "name": "编程", "subCates": []},
                         {"cateId": 2, "name": "语言", "subCates": [{"cateId": 21, "name": "英语", "subCates": []}]}]})


# ---- the classroom -------------------------------------------------------------


def live_enter(call):
    uid, course = call.member()
    store = call.store
    state = store.class_state(course["id"])
    teacher = store.account(course["teacher_uid"])
    chapters_ = store.chapters(course["id"])
    upcoming = [c for c in chapters_ if not c["ended"]]
    current = next((c for c in chapters_ if c["id"] == state["chapter_id"]), None) if state["live"] else None
    following = [c for c in upcoming if current is None or c["start_ms"] > current["start_ms"]]
    may_control = store.may_control(uid, course["id"])
    data = {
        "role": "teacher" if may_control else "student",
        "chatroomId": str(course["chat_room_id"]),
        "announcement": state["announcement"],
        "permission": 0,
        "mainTeacherName": teacher["nick"],
        "supervisoryTelephone": SUPERVISION_PHONE,
        "allowRaiseHand": True,
        "allowShowSysNotice": True,
        "allowJoinQQGroup": False,
        "allowSendPicture": True,
        "publishUser": teacher["uid"] if state["live"] else 0,
        "publishType": state["publish_type"] if state["live"] else 0,
        "mute": bool(state["mute"]),
        # 0: the teacher has not started yet; 1: no lesson at this time.
        "chapterTime": 0 if upcoming and upcoming[0]["start_ms"] <= time.time() * 1000 + 3600 * 1000 else 1,
        "raiseHandList": _hand_list(call, course["id"], True),
        "managers": [{"accid": m, "role": ASSISTANT_ROLE} for m in store.manager_uids(course["id"])],
        "teachQualityInfo": [],
        "teacherInfo": {"teacherIMAccount": str(teacher["uid"]), "teacherNickName": teacher["nick"],
                        "teacherHeadIcon": call.school.avatar_url(teacher["uid"])},
        "chapterInfo": {},
    }
    if current is not None:
        data["chapterInfo"]["publishChapter"] = _live_chapter(call, course, current)
    if following:
        data["chapterInfo"]["nextChapter"] = _live_chapter(call, course, following[0])
    return _ok(data)


def login_sign(call):
    uid = call.uid()
    return _ok({"loginSign": call.school.video_signature(uid)})


def publish_type(call):
    course = call.course()
    state = call.store.class_state(course["id"])
    return _ok({"publishType": state["publish_type"] if state["live"] else 0})


def live_start(call):
    _, course = call.controller()
    chapter_id = call.number("chapterId", 0)
    if chapter_id not in [c["id"] for c in call.store.chapters(course["id"]) if not c["ended"]]:
        raise ApiError(NOT_FOUND, "这一课不存在或已结束")
    call.store.set_live(course["id"], True, call.number("publishType", CAMERA_PUBLISH) or CAMERA_PUBLISH,
                        chapter_id)
    return _ok()


def live_stop(call):
    _, course = call.controller()
    state = call.store.class_state(course["id"])
    if not state["live"]:
        raise ApiError(BAD_REQUEST, "还没有开始上课")
    call.store.set_live(course["id"], False, chapter_id=state["chapter_id"])
    return _ok()


def mute_activate(call):
    _, course = call.controller()
    call.store.set_mute(course["id"], True)
    return _ok()


def mute_cancel(call):
    _, course = call.controller()
    call.store.set_mute(course["id"], False)
    return _ok()


def function_config(call):
    call.controller()
    return _ok({"allowRaiseHand": True, "allowShowSysNotice": True, "allowJoinQQGroup": False,
                "allowSendPicture": True})


def announcement(call):
    _, course = call.controller()
    call.store.set_announcement(course["id"], call.text("announcement")[:2000])
    return _ok()


def tag_modify(call):
    call.controller()
    return _ok()


def tag_query(call):
    call.member()
    return _ok({"totalPage": 0, "userTags": []})


def message_filter(call):
    call.member()
    return _ok({"openGlobalFilter": False, "openVipFilter": False, "openLocalFilter": False, "msgFrequency": 0,
                "minMsgLength": 0, "isWhitelist": False, "accids": []})


def _live_course_of_member(call):
    uid, course = call.member()
    if not call.store.class_state(course["id"])["live"]:
        raise ApiError(BAD_REQUEST, "老师还没有开始上课")
    return uid, course


def raise_hand(call):
    uid, course = _live_course_of_member(call)
    # A student the teacher invited may raise his hand too: it goes up now,
    # in place of the invitation, for the teacher to agree to.
    call.store.drop_invitation(course["id"], uid)
    if call.store.hand_status(course["id"], uid) in (None, HAND_FAILED):
        call.store.set_hand(course["id"], uid, HAND_WAITING)
        call.school.tell_teacher("hands")
    return _queue_answer(call, course["id"])


def _student_id(call):
    return parse_number("studentId", call.text("studentId"))


def agree_in_channel(call):
    _, course = call.controller()
    student = _student_id(call)
    if call.store.hand_status(course["id"], student) != HAND_WAITING:
        raise ApiError(NOT_FOUND, "该学生没有举手")
    call.store.set_hand(course["id"], student, HAND_AGREED)
    return _queue_answer(call, course["id"])


def invite_student(call):
    _, course = call.controller()
    student = _student_id(call)
    if not call.store.is_enrolled(student, course["id"]):
        raise ApiError(NOT_FOUND, "该学生不在班里")
    # The invitation reaches the student only through the class's chat room.
    if student not in call.school.room_members.get(course["id"], ()):
        raise ApiError(NOT_FOUND, "该学生不在聊天室里")
    # Only a student off the queue is invited: the refusal that the client's
    # countdown sends would take one on the mic off it, and one who raised
    # his hand is agreed to.
    status = call.store.hand_status(course["id"], student)
    if status in (HAND_AGREED, HAND_TALKING):
        raise ApiError(NOT_ALLOWED, "该学生已在麦上")
    if status not in (None, HAND_INVITED):
        raise ApiError(NOT_ALLOWED, "该学生已在举手列表里")
    call.store.invite(course["id"], student, call.school.clock())
    return _queue_answer(call, course["id"])


def kick_student(call):
    _, course = call.controller()
    call.store.drop_hand(course["id"], _student_id(call))
    return _queue_answer(call, course["id"])


def query_hand_list(call):
    # Anyone in the class reads the queue: a student's client asks for it
    # after entering the chat room again.
    _, course = call.member()
    return _queue_answer(call, course["id"])


def in_channel(call):
    uid, course = _live_course_of_member(call)
    if call.store.hand_status(course["id"], uid) not in (HAND_AGREED, HAND_TALKING):
        raise ApiError(NOT_ALLOWED, "老师还没有同意你上麦")
    call.store.set_hand(course["id"], uid, HAND_TALKING)
    # The teacher announces the student's stream to the room.
    call.school.tell_teacher("talking %d" % uid)
    return _queue_answer(call, course["id"])


def out_channel(call):
    uid, course = call.member()
    status = call.store.hand_status(course["id"], uid)
    call.store.drop_hand(course["id"], uid)
    if status not in (None, HAND_INVITED):
        # The room hears it from the teacher, so that every on-mic list
        # drops the student's entry.
        call.school.tell_teacher("left %d" % uid)
    return _queue_answer(call, course["id"])


def push_stream_fail(call):
    uid, course = call.member()
    if call.store.hand_status(course["id"], uid) is not None:
        call.store.set_hand(course["id"], uid, HAND_FAILED)
        call.school.tell_teacher("push-failed %d" % uid)
    return _ok()


def accept_invite(call):
    uid, course = _live_course_of_member(call)
    if call.store.hand_status(course["id"], uid) != HAND_INVITED:
        raise ApiError(NOT_FOUND, "没有上麦邀请")
    call.store.set_hand(course["id"], uid, HAND_AGREED)
    # His client goes on the mic on the room's word, as on an agreement: the
    # teacher says it to the room.
    call.school.tell_teacher("accepted %d" % uid)
    return _ok()


def reject_invite(call):
    uid, course = call.member()
    if call.store.hand_status(course["id"], uid) == HAND_INVITED:
        call.store.drop_hand(course["id"], uid)
    return _ok()


def room_members(call):
    """The scripted teacher's word of who is in the class's chat room (the
    IM accounts, comma-separated), each time that changes. A student who
    left the room can no longer answer an invitation: his goes."""
    _, course = call.controller()
    text = call.text("accids")
    members = {parse_number("accids", accid) for accid in text.split(",")} if text else set()
    call.school.room_members[course["id"]] = members
    for row in call.store.hands(course["id"]):
        if row["status"] == HAND_INVITED and row["uid"] not in members:
            call.store.drop_invitation(course["id"], row["uid"])
    return _ok()


def send_flower(call):
    call.member()
    return _ok()


ROUTES = {
    # sign-in and account
    "/api/login/standard": login_standard,
    "/login/phone": login_phone,
    "/verify/sms/send": sms_send,
    "/verify/sms/verify": sms_verify,
    "/api/userInfo/mine": personal_info,
    "/api/verify/available/phone": phone_available,
    "/api/userInfo/query-by-phone": query_by_phone,
    "/api/userInfo/query-phone-status": phone_status,
    "/api/bind/phone": bind_phone,
    "/api/login/qq/bindphone": not_offered,
    "/api/login/weibo/bindphone": not_offered,
    "/api/login/wechat/bindphone": not_offered,
    "/api/login/qq/authorizeLink": not_offered,
    "/api/login/weibo/authorizeLink": not_offered,
    "/api/login/wechat/qrcode": not_offered,
    "/api/update/userInfo": update_user_info,
    "/api/user/editInfoForTeacher": edit_teacher_info,
    "/api/system/suggest": suggest,
    "/api/study/getRole": get_role,
    "/api/user/teacherInfo": teacher_info,
    # courses
    "/api/course/queryByTeacher": query_by_teacher,
    "/api/course/queryByStudent": query_by_student,
    "/api/course/queryByTeachQuality": query_by_teach_quality,
    "/api/course/qryPublicCourse": public_courses,
    "/api/recommend/queryHostCourse": hot_courses,
    "/api/course/getByTeacher": course_for_teacher,
    "/api/course/getByStudent": course_for_student,
    "/api/course/queryChatperForFront": chapters,
    "/api/interaction/querySignupCourse": signed_up_courses,
    "/api/interaction/checkSignupCourse": check_signup,
    "/api/interaction/signupCourse": signup,
    "/api/course/cancelEntered": cancel_entered,
    "/api/course/addListenRecord": add_listen_record,
    "/api/course/queryListenRecord": listen_records,
    "/api/cate/query": categories,
    # the classroom
    "/api/live/enter": live_enter,
    "/api/live/qcloud/get-login-sign": login_sign,
    "/api/live/qcloud/get-publish-type": publish_type,
    "/api/live/start": live_start,
    "/api/live/stop": live_stop,
    "/api/live/mute/activate": mute_activate,
    "/api/live/mute/cancel": mute_cancel,
    "/api/course/update-function-config": function_config,
    "/api/course/modify-chatroom-announcement": announcement,
    "/api/user-tag/add-or-modify": tag_modify,
    "/api/user-tag/batch-query": tag_query,
    "/api/interaction/getMsgFilterConfig": message_filter,
    "/api/interaction/raise-hand": raise_hand,
    "/api/interaction/agree-in-channel": agree_in_channel,
    "/api/interaction/invite-student": invite_student,
    "/api/interaction/kick-student": kick_student,
    "/api/interaction/query-raiseHandList": query_hand_list,
    "/api/interaction/in-channel": in_channel,
    "/api/interaction/out-channel": out_channel,
    "/api/interaction/push-stream-fail": push_stream_fail,
    "/api/interaction/accept-invite": accept_invite,
    "/api/interaction/reject-invite": reject_invite,
    "/api/interaction/send-flower": send_flower,
    "/api/interaction/get-others-info": others_info,
    # the scripted teacher's, not the client's
    "/api/demo/room-members": room_members,
}

# Request keys whose values never go into the log.
SECRET_KEYS = {"password", "token", "code"}


_SECRET_IN_TEXT = re.compile(r"\b(%s)=[^&\s'\"]*" % "|".join(sorted(SECRET_KEYS)))


def _masked(params):
    return {k: ("***" if k in SECRET_KEYS else v) for k, v in params.items()}


def mask_secrets(text):
    """`text` with the value of every "token=", "password=" and "code=" in it
    replaced by ***."""
    return _SECRET_IN_TEXT.sub(r"\1=***", text)


class _MaskingFormatter(logging.Formatter):
    def format(self, record):
        return mask_secrets(super().format(record))


def console_log_handler(stream=None):
    """The console's handler for the records of every logger (aiohttp's own,
    such as a request line it cannot parse, quoted whole in the traceback):
    warnings and errors, as Python prints them when nobody handles them, with
    the secrets masked."""
    handler = logging.StreamHandler(stream)
    handler.setLevel(logging.WARNING)
    handler.setFormatter(_MaskingFormatter("%(message)s"))
    return handler


async def _params(request):
    params = dict(request.query)
    if request.can_read_body:
        body = (await request.read()).decode("utf-8", "replace")
        params.update(urllib.parse.parse_qsl(body, keep_blank_values=True))
    return params


def make_api_app(school):
    """The HTTPS application: the web API, the resource host's files (dialling
    codes, covers, avatars) and the update document."""

    async def api(request):
        handler = ROUTES.get(request.path)
        if handler is None:
            raise web.HTTPNotFound()
        params = await _params(request)
        log.info("%s %s %s", request.method, request.path, _masked(params))
        try:
            answer = handler(Call(school, params))
            if inspect.isawaitable(answer):
                answer = await answer
        except ApiError as error:
            answer = {"status": error.status, "msg": error.msg, "messageId": uuid.uuid4().hex[:12]}
        return web.json_response(answer, dumps=_json)

    async def dialling_codes(request):
        log.info("GET %s", request.path)
        return web.json_response({"status": 0, "messageId": uuid.uuid4().hex[:12], "zoneList": [
            {"name": "中国", "code": "86"}, {"name": "中国香港", "code": "852"}, {"name": "中国澳门", "code": "853"},
            {"name": "中国台湾", "code": "886"}, {"name": "美国", "code": "1"}, {"name": "英国", "code": "44"},
            {"name": "日本", "code": "81"}, {"name": "新加坡", "code": "65"}]}, dumps=_json)

    async def update_document(_request):
        # Names the client's own version: no update is offered.
        return web.json_response({"version": school.client_version}, dumps=_json)

    async def skin_index(_request):
        # The demo ships no skin updates.
        return web.json_response({"updatefile": []})

    async def app_code(_request):
        return web.Response(body=school.app_code_png(), content_type="image/png")

    async def cover(request):
        log.info("GET %s", request.path)
        return web.Response(body=school.cover_png(request.match_info["name"]), content_type="image/png")

    async def avatar(request):
        try:
            uid = parse_number("uid", request.match_info["uid"])
        except ApiError:
            raise web.HTTPNotFound()
        if school.store.account(uid) is None:
            raise web.HTTPNotFound()
        return web.Response(body=school.avatar_png(uid), content_type="image/png")

    async def attach(_app):
        school.attach_loop(asyncio.get_running_loop())

    async def detach(_app):
        await school.stop_telling()

    app = web.Application()
    app.on_startup.append(attach)
    app.on_cleanup.append(detach)
    app.router.add_get("/res/code/state-region-code.json", dialling_codes)
    app.router.add_get("/update/pc/update.json", update_document)
    app.router.add_get("/update/pc/skin.json", skin_index)
    app.router.add_get("/app/qr.png", app_code)
    app.router.add_get("/covers/{name:[a-z]+}.png", cover)
    app.router.add_get("/avatars/{uid:[0-9]+}.png", avatar)
    app.router.add_route("*", "/{tail:.*}", api)
    return app


def make_plain_app():
    """Plain HTTP: the name resolver the client asks for the API hosts'
    addresses, and the error-log collector."""

    async def resolve(_request):
        return web.Response(text="127.0.0.1")

    async def put_log(request):
        log.info("client log report %s", _masked(dict(request.query)))
        return web.json_response({"status": 0, "msg": "ok"})

    app = web.Application()
    app.router.add_get("/d", resolve)
    app.router.add_get("/api/pclog/putLog", put_log)
    return app


class School:
    """What the handlers need beyond the store: where pictures are, the
    client's version, where a phone code is told, and the scripted teacher's
    control socket (`teacher_control`), which hears of raised hands, of
    students' pushes and of students leaving the mic, so that the room learns
    of them."""

    def __init__(self, store, resource_base, client_version, sms_log, teacher_control=None):
        self.store = store
        self.resource_base = resource_base.rstrip("/")
        self.client_version = client_version
        self.sms_log = sms_log
        self.teacher_control = teacher_control
        self._pictures = {}
        self._signatures = {}
        self._loop = None
        self._telling = set()
        # course id -> IM accounts in the class's chat room, as the scripted
        # teacher last reported them; no entry until it has.
        self.room_members = {}
        # Time of the school's records (tests set their own).
        self.clock = time.time

    def attach_loop(self, loop):
        self._loop = loop

    def tell_teacher(self, line):
        """Hands the teacher one command without waiting for it: the answer
        to the student never waits for the room. Without a teacher the line
        is only logged."""
        if not self.teacher_control or self._loop is None:
            return
        self._loop.call_soon_threadsafe(self._start_telling, line)

    def _start_telling(self, line):
        task = self._loop.create_task(self._tell(line))
        self._telling.add(task)
        task.add_done_callback(self._telling.discard)

    async def _tell(self, line):
        try:
            reader, writer = await asyncio.wait_for(asyncio.open_unix_connection(self.teacher_control),
                                                    TELL_TIMEOUT_S)
            try:
                writer.write(line.encode("utf-8") + b"\n")
                await writer.drain()
                answer = await asyncio.wait_for(reader.readline(), TELL_TIMEOUT_S)
            finally:
                writer.close()
            log.info("teacher told %s: %s", line, answer.decode("utf-8", "replace").strip())
        except (OSError, asyncio.TimeoutError) as error:
            log.info("teacher not told %s: %s", line, error or type(error).__name__)

    async def stop_telling(self):
        for task in list(self._telling):
            task.cancel()
        await asyncio.gather(*self._telling, return_exceptions=True)

    def avatar_url(self, uid):
        return "%s/avatars/%d.png" % (self.resource_base, uid)

    def cover_png(self, name):
        return self._pictures.setdefault(("cover", name), pictures.cover(name))

    def avatar_png(self, uid):
        return self._pictures.setdefault(("avatar", uid), pictures.avatar(uid))

    def app_code_png(self):
        return self._pictures.setdefault("app", pictures.app_code())

    def video_signature(self, uid):
        return self._signatures.setdefault(uid, uuid.uuid4().hex)

    def announce_sms(self, phone, code):
        line = "phone code for %s: %s" % (phone, code)
        print(line, flush=True)
        with open(self.sms_log, "a", encoding="utf-8") as out:
            out.write(time.strftime("%Y-%m-%d %H:%M:%S ") + line + "\n")
