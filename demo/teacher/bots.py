"""The teacher and the classmate: what each does on a command, and the
teacher's automatic lesson.

The class's state lives in the school's web API (when the school runs one)
and reaches the students as room events; the teacher changes both, the web
API first, so a student who asks the web API sees what the event says.
"""

import asyncio
import json
import logging
import re

import classroom_events as events
from control import ask
from school_web import HAND_AGREED, HAND_FAILED, HAND_TALKING, HAND_WAITING

log = logging.getLogger("bots")

GREETING = "同学们好，欢迎来到今天的直播课！有问题可以举手。"
ANNOUNCEMENT = "今天的内容：Python 的变量与循环——用变量记住数据，用 for 和 while 让程序重复做事。下课后请完成课后练习。"
# Raised hands come as room events and as word from the web API; this slow
# look at the queue only catches what both missed.
RAISE_HAND_POLL_S = 5.0
# A failed word to the school of who is in the room is tried again after this.
MEMBERS_RETRY_S = 2.0
UID = re.compile(r"^[0-9]{1,18}$")


def quoted_reply(text):
    return "老师收到了你的消息：「%s」稍后在课堂上回答你。" % text


def microphone_failed(nickname):
    return "%s，你的麦克风没有连接上，请检查麦克风设备后重新举手。" % nickname


class CommandError(Exception):
    pass


def _check_uid(uid):
    if not UID.match(uid):
        raise CommandError("needs a student's numeric uid")


class Bot:
    """Serialises the commands of one bot and turns failures into answers."""

    def __init__(self, im):
        self.im = im
        self._lock = asyncio.Lock()
        self._commands = {}

    def command(self, name, handler, takes_text=False):
        self._commands[name] = (handler, takes_text)

    async def dispatch(self, line):
        name, _, text = line.partition(" ")
        entry = self._commands.get(name)
        if entry is None:
            return "error unknown command %r; known: %s" % (name, " ".join(sorted(self._commands)))
        handler, takes_text = entry
        text = text.strip()
        if takes_text and not text:
            return "error %s needs a text" % name
        if not takes_text and text:
            return "error %s takes no text" % name
        log.info("command: %s", line)
        async with self._lock:
            try:
                answer = await (handler(text) if takes_text else handler())
            except Exception as error:  # refusals, lost links, web API errors: all are answers
                log.warning("%s failed: %s", name, error)
                return "error %s" % error
        return "ok" + (" " + answer if answer else "")


class TeacherBot(Bot):
    def __init__(self, im, web, account, classroom, classmate_socket):
        super().__init__(im)
        self.web = web
        self.uid = str(account["uid"])
        self.nick = account["nick"]
        self.avatar = account.get("avatar", "")
        self.course_id = int(classroom["courseId"])
        self.classmate_socket = classmate_socket
        self.class_state = "waiting"
        self.muted = False
        self.raised = {}  # uid -> (nickname, head icon), in the order the hands went up
        self.on_mic = {}  # uid -> (nickname, head icon): agreed or talking
        self.failed = {}  # uid -> (nickname, head icon): the push did not connect
        self.announced = {}  # uid -> "talking" or "failed", what the room last heard of his push
        self.talking_uids = set()  # the web API's queue: whose push is in
        self.last_private = None
        self.members_told = None  # the room's accounts as the school last heard them
        self._telling_members = None
        # Set when a hand may have gone up: the lesson then looks at once.
        self.hands_changed = asyncio.Event()
        im.on_room_message = self._room_message
        im.on_private_message = self._private_message
        im.on_joined = self._joined
        im.on_members_changed = self._members_changed
        for name, handler, takes_text in (
                ("start", self.start, False), ("say", self.say, True), ("picture", self.picture, False),
                ("announce", self.announce, True), ("agree", self.agree_first, False),
                ("mute", self.mute, False), ("unmute", self.unmute, False), ("end", self.end, False),
                ("talking", self.talking, True), ("push-failed", self.push_failed, True),
                ("invite", self.invite, True), ("accepted", self.accepted, True),
                ("left", self.left, True), ("kick", self.kick, True), ("hands", self.hands, False),
                ("forge-agree", self.forge_agree, True), ("status", self.status, False)):
            self.command(name, handler, takes_text)

    # ---- what the room and private chats bring --------------------------------

    def _room_message(self, message):
        if message.type != events.CUSTOM:
            return
        event = events.read_event(message.attach)
        # A hand counts only for the student who raised it.
        if event and event["msgType"] == "startRaiseHand" and str(event.get("accid")) == message.sender:
            self._note_raised(message.sender, str(event.get("nickname") or message.nick),
                              str(event.get("headIcon") or ""))
            self.hands_changed.set()

    def _note_raised(self, uid, nickname, head_icon):
        if uid not in self.raised and uid not in self.on_mic:
            log.info("hand raised: %s (%s)", uid, nickname)
            self.raised[uid] = (nickname, head_icon)
            self.failed.pop(uid, None)

    def _joined(self):
        # The room's voice follows the class: a room left muted by an earlier
        # run, or muted while the link was down, is set right.
        asyncio.ensure_future(self._apply_voice())

    async def _apply_voice(self):
        try:
            await self.im.set_voice(not self.muted)
        except Exception as error:  # the next join or mute tries again
            log.warning("setting the room's voice failed: %s", error)

    def _room_accounts(self):
        return {account for account in self.im.occupants.values() if account}

    def _members_changed(self):
        # The school invites only students in the room and drops the
        # invitation of one who left it.
        if not self.web or self._room_accounts() == self.members_told:
            return
        if self._telling_members is None or self._telling_members.done():
            self._telling_members = asyncio.ensure_future(self._tell_members())

    async def _tell_members(self):
        """Tells the school who is in the room until it has heard the room as
        it is now (while the teacher is in it: a join lists it anew)."""
        while self.im.joined.is_set():
            members = self._room_accounts()
            if members == self.members_told:
                return
            try:
                await self.web.room_members(sorted(members))
            except Exception as error:  # the web API may be restarting
                log.warning("telling the school who is in the room failed: %s", error)
                await asyncio.sleep(MEMBERS_RETRY_S)
                continue
            self.members_told = members

    def _private_message(self, sender, text):
        log.info("private message from %s", sender)
        self.last_private = {"from": sender, "text": text}
        self.im.send_private(sender, quoted_reply(text))

    # ---- commands ----------------------------------------------------------------------

    async def start(self):
        if self.web:
            await self.web.live_start(events.CAMERA_PUBLISH_TYPE)
        await self.im.send_room(events.CUSTOM,
                                attach=events.class_start(self.uid, self.course_id, self.nick, self.avatar))
        self.class_state = "live"
        return "class started"

    async def say(self, text):
        await self.im.send_room(events.TEXT, body=text, ext=events.text_extension(events.TEACHER_ROLE))
        return "said"

    async def picture(self):
        data = events.blackboard_png()
        url = await self.im.upload("blackboard.png", data, "image/png")
        attach = events.picture_attachment(url, data, 320, 180, "blackboard.png", "png")
        await self.im.send_room(events.PICTURE, body=url, attach=attach)
        return url

    async def announce(self, text):
        if self.web:
            await self.web.announce(text)
        # The subject is the room's announcement for whoever enters later.
        self.im.set_subject(text)
        await self.im.send_room(events.CUSTOM, attach=events.update_announcement(text, self.uid, self.nick))
        return "announced"

    async def refresh_raised_hands(self):
        """With a web API, its queue is the truth: who waits and who is on the mic."""
        if not self.web:
            return
        entries = await self.web.raised_hands()
        self.raised = {e.uid: (e.nickname, e.head_icon) for e in entries if e.status == HAND_WAITING}
        self.on_mic = {e.uid: (e.nickname, e.head_icon) for e in entries if e.status in (HAND_AGREED, HAND_TALKING)}
        self.failed = {e.uid: (e.nickname, e.head_icon) for e in entries if e.status == HAND_FAILED}
        self.talking_uids = {e.uid for e in entries if e.status == HAND_TALKING}
        # Who left the queue, or is no longer talking, may be announced anew.
        self.announced = {uid: said for uid, said in self.announced.items()
                          if (said == "talking" and uid in self.talking_uids) or
                          (said == "failed" and uid in self.failed)}

    async def agree_first(self):
        await self.refresh_raised_hands()
        if not self.raised:
            raise CommandError("no hand is raised")
        uid = next(iter(self.raised))
        nickname, head_icon = self.raised[uid]
        if self.web:
            await self.web.agree(uid)
        await self.im.send_room(events.CUSTOM, attach=events.agree_raise_hand(uid, nickname, head_icon))
        del self.raised[uid]
        self.on_mic[uid] = (nickname, head_icon)
        self.announced.pop(uid, None)
        return "agreed %s" % uid

    async def invite(self, uid):
        """The teacher invites the student to the mic: the school decides
        whether he may be invited, then the room asks him by name."""
        _check_uid(uid)
        if not self.web:
            raise CommandError("only the school's web API can hold an invitation")
        await self.web.invite(uid)
        nickname, head_icon = await self.web.name_and_picture(uid)
        await self.im.send_room(events.CUSTOM, attach=events.invite_join_in_channel(uid, nickname, head_icon))
        return "invited %s" % uid

    async def accepted(self, uid):
        """The student accepted the invitation (the web API says so): the
        room hears it, which puts him on the mic."""
        _check_uid(uid)
        if self.web:
            await self.refresh_raised_hands()
        found = self.on_mic.get(uid)
        if found is None:
            raise CommandError("the queue does not hold %s on the mic" % uid)
        await self.im.send_room(events.CUSTOM, attach=events.accept_invite(uid, *found))
        self.announced.pop(uid, None)
        return "announced %s accepted" % uid

    async def talking(self, uid):
        """The student's push is in (the web API says so): the room hears
        that he is on the mic, once per time on the mic."""
        nickname, head_icon = await self._student_whose_push(uid, on_mic=True)
        if self.announced.get(uid) == "talking":
            return "%s was announced already" % uid
        await self.im.send_room(events.CUSTOM, attach=events.new_in_channel(uid, nickname, head_icon))
        self.announced[uid] = "talking"
        return "announced %s talking" % uid

    async def push_failed(self, uid):
        """The student's microphone did not connect: the room hears of the
        failure, and the teacher tells him what to do."""
        nickname, head_icon = await self._student_whose_push(uid, on_mic=False)
        if self.announced.get(uid) == "failed":
            return "%s was announced already" % uid
        await self.im.send_room(events.CUSTOM, attach=events.push_stream_fail(uid, nickname, head_icon))
        self.announced[uid] = "failed"
        await self.say(microphone_failed(nickname or uid))
        return "announced %s failed" % uid

    async def _student_whose_push(self, uid, on_mic):
        """Name and picture of the student the report is about. With a web
        API its queue must say the same (talking, or failed); without one the
        student must be on the mic."""
        _check_uid(uid)
        if self.web:
            await self.refresh_raised_hands()
            found = self.on_mic.get(uid) if on_mic else self.failed.get(uid)
            if found is None or (on_mic and uid not in self.talking_uids):
                raise CommandError("the queue does not say so for %s" % uid)
            return found
        found = self.on_mic.get(uid) if on_mic else self.on_mic.pop(uid, None) or self.failed.get(uid)
        if found is None:
            raise CommandError("%s is not on the mic" % uid)
        if not on_mic:
            self.failed[uid] = found
        return found

    async def left(self, uid):
        """The student left the mic or its queue (the web API says so): the
        room hears it, so that every on-mic list drops his entry."""
        _check_uid(uid)
        known = self._forget(uid)
        if self.web:
            await self.refresh_raised_hands()
            if self._entry_of(uid) is not None:
                raise CommandError("the queue still lists %s" % uid)
            if known is None:
                known = await self.web.name_and_picture(uid)
        elif known is None:
            raise CommandError("%s is neither on the mic nor waiting" % uid)
        await self.im.send_room(events.CUSTOM, attach=events.new_out_channel(uid, *known))
        return "announced %s left" % uid

    async def kick(self, uid):
        """The teacher ends the student's turn on the mic (or his wait for
        it): the web API first, then the room, whose event also stops the
        student's own microphone."""
        _check_uid(uid)
        if self.web:
            await self.refresh_raised_hands()
        known = self._entry_of(uid)
        if known is None:
            raise CommandError("%s is neither on the mic nor waiting" % uid)
        if self.web:
            await self.web.kick(uid)
        await self.im.send_room(events.CUSTOM, attach=events.kick_out_of_channel(uid, *known))
        self._forget(uid)
        return "took %s off the mic" % uid

    def _entry_of(self, uid):
        """(nickname, head icon) of the student's queue entry, None when he has none."""
        return self.on_mic.get(uid) or self.raised.get(uid) or self.failed.get(uid)

    def _forget(self, uid):
        """Drops the student's queue entry; returns what it held, or None."""
        self.announced.pop(uid, None)
        entries = [self.on_mic.pop(uid, None), self.raised.pop(uid, None), self.failed.pop(uid, None)]
        return next((entry for entry in entries if entry is not None), None)

    async def hands(self):
        """Word that a hand went up: the lesson looks at the queue now."""
        self.hands_changed.set()
        return "noted"

    async def _set_mute(self, on):
        if self.web:
            await self.web.mute(on)
        # The server enforces it before the students hear of it.
        self.muted = on
        await self.im.set_voice(not on)
        await self.im.send_room(events.CUSTOM, attach=events.class_mute(on))
        return "muted" if on else "unmuted"

    async def mute(self):
        return await self._set_mute(True)

    async def unmute(self):
        return await self._set_mute(False)

    async def end(self):
        if self.class_state != "live":
            raise CommandError("the class is not live")
        if self.web:
            await self.web.live_stop()
        await self.im.send_room(events.CUSTOM, attach=events.class_over(self.course_id))
        self.class_state = "over"
        self.on_mic.clear()
        return "class over"

    async def forge_agree(self, uid):
        if not UID.match(uid):
            raise CommandError("forge-agree needs a student's numeric uid")
        answer = await ask(self.classmate_socket, "forge-agree " + uid)
        if not answer.startswith("ok"):
            raise CommandError("the classmate: " + answer)
        return "the classmate sent it"

    async def status(self):
        try:
            await self.refresh_raised_hands()
        except Exception as error:  # the last known queue is still an answer
            log.warning("reading the raised hands failed: %s", error)
        return json.dumps({
            "joined": self.im.joined.is_set(),
            "class": self.class_state,
            "muted": self.muted,
            "raisedHands": list(self.raised),
            "onMic": list(self.on_mic),
            "lastPrivateMessage": self.last_private,
        }, ensure_ascii=False)

    # ---- the automatic lesson ------------------------------------------------------------

    async def lesson(self, class_minutes, staff_accounts):
        """Starts and announces at once; greets and shows a picture when the
        first student is in the room (no one hears a greeting to an empty
        room); agrees to every hand; ends on time."""
        await self.im.joined.wait()
        for line in ("start", "announce " + ANNOUNCEMENT):
            await self._lesson_step(line)
        greeting = asyncio.ensure_future(self._greet_first_student(staff_accounts))
        ends_at = None
        if class_minutes > 0:
            ends_at = asyncio.get_running_loop().time() + class_minutes * 60
        try:
            while self.class_state == "live":
                if ends_at is not None and asyncio.get_running_loop().time() >= ends_at:
                    await self._lesson_step("end")
                    break
                await self._agree_all()
                wait = RAISE_HAND_POLL_S
                if ends_at is not None:
                    wait = max(0.0, min(wait, ends_at - asyncio.get_running_loop().time()))
                try:
                    await asyncio.wait_for(self.hands_changed.wait(), wait)
                except asyncio.TimeoutError:
                    pass
                self.hands_changed.clear()
        finally:
            greeting.cancel()

    async def _lesson_step(self, line):
        log.info("lesson: %s -> %s", line.split(" ")[0], await self.dispatch(line))

    async def _greet_first_student(self, staff_accounts):
        await self.im.member_present(set(staff_accounts) | {self.im.account})
        for line in ("say " + GREETING, "picture"):
            await self._lesson_step(line)

    async def _agree_all(self):
        try:
            async with self._lock:
                await self.refresh_raised_hands()
        except Exception as error:  # the web API may be restarting; try again on the next round
            log.warning("reading the raised hands failed: %s", error)
            return
        while self.raised and self.class_state == "live":
            answer = await self.dispatch("agree")
            log.info("lesson: agree -> %s", answer)
            if not answer.startswith("ok"):
                return


class ClassmateBot(Bot):
    """A classmate who, when told to, sends a teacher's agreement: a prank the client must ignore."""

    def __init__(self, im):
        super().__init__(im)
        for name, handler, takes_text in (("forge-agree", self.forge_agree, True), ("say", self.say, True),
                                          ("status", self.status, False)):
            self.command(name, handler, takes_text)

    async def forge_agree(self, uid):
        if not UID.match(uid):
            raise CommandError("forge-agree needs a student's numeric uid")
        await self.im.send_room(events.CUSTOM, attach=events.agree_raise_hand(uid, uid))
        return "forged agreement for %s sent" % uid

    async def say(self, text):
        await self.im.send_room(events.TEXT, body=text, ext=events.text_extension(events.STUDENT_ROLE))
        return "said"

    async def status(self):
        return json.dumps({"joined": self.im.joined.is_set()})
