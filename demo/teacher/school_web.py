"""The school's web API as the teacher uses it: signed in like the client
(account and the password's digest), then the class's state changes with
the same request parameters the client's web API layer sends.

Every answer is {"status": 0, "msg": "...", "data": {...}}; any other status
is an error the caller reports.
"""

import base64
import hashlib
import logging
import ssl

import aiohttp

log = logging.getLogger("school_web")

# 127.0.0.1 as the number the client sends for its local address.
LOCAL_ADDRESS_NUMBER = 2130706433
CLIENT_VERSION = "demo-teacher"
TIMEOUT_S = 10


class WebApiError(Exception):
    pass


def password_digest(password):
    """What the client sends for a password: MD5 of its Latin-1 bytes, Base64 without padding."""
    digest = hashlib.md5(password.encode("latin-1")).digest()
    return base64.b64encode(digest).decode("ascii").rstrip("=")


# A queue entry's status: waiting for the teacher, agreed, speaking, failed.
HAND_WAITING, HAND_AGREED, HAND_TALKING, HAND_FAILED = 0, 1, 2, 3


class HandEntry:
    def __init__(self, uid, nickname, head_icon, status):
        self.uid = uid
        self.nickname = nickname
        self.head_icon = head_icon
        self.status = status


def raise_hand_entries(data):
    """The well-formed entries of an answer's raise-hand list, in its order."""
    entries = []
    for element in data.get("raiseHandList") or []:
        if not isinstance(element, dict):
            continue
        uid, status = element.get("accid"), element.get("status")
        if isinstance(uid, int) and not isinstance(uid, bool) and isinstance(status, int):
            entries.append(HandEntry(str(uid), str(element.get("nickname") or ""),
                                     str(element.get("headIcon") or ""), status))
    return entries


class SchoolWebApi:
    def __init__(self, base, ca_file, login, password, course_id, class_id, chapter_id):
        self._base = base.rstrip("/")
        self._tls = ssl.create_default_context(cafile=ca_file)
        self._login = login
        self._password = password
        self._course = int(course_id)
        self._class = int(class_id)
        self._chapter = int(chapter_id)
        self._token = None
        self._session = None

    async def close(self):
        if self._session is not None:
            await self._session.close()
            self._session = None

    async def _call(self, method, path, params):
        if self._session is None:
            self._session = aiohttp.ClientSession(timeout=aiohttp.ClientTimeout(total=TIMEOUT_S))
        url = self._base + path
        try:
            if method == "GET":
                request = self._session.get(url, params=params, ssl=self._tls)
            else:
                # The client's POST carries the terminal in the query and the rest as a form.
                request = self._session.post(url, params=[("terminalType", 1)], data=params, ssl=self._tls)
            async with request as answer:
                root = await answer.json(content_type=None)
        except (aiohttp.ClientError, ValueError) as error:
            raise WebApiError("%s: %s" % (path, error)) from None
        if not isinstance(root, dict):
            raise WebApiError("%s: the answer is no JSON object" % path)
        if root.get("status") != 0:
            raise WebApiError("%s: status %s %s" % (path, root.get("status"), root.get("msg", "")))
        data = root.get("data")
        return data if isinstance(data, dict) else {}

    async def sign_in(self):
        data = await self._call("GET", "/api/login/standard", [
            ("account", self._login), ("password", password_digest(self._password)), ("terminalType", 1),
            ("list", LOCAL_ADDRESS_NUMBER), ("pcMac", ""), ("clientVersion", CLIENT_VERSION)])
        token = data.get("token")
        if not isinstance(token, str) or not token:
            raise WebApiError("/api/login/standard: no token in the answer")
        self._token = token
        log.info("signed in to the web API as %s", self._login)

    async def _authorised(self, method, path, params):
        """Calls with the token; `params` builds the parameters once it is there."""
        if self._token is None:
            await self.sign_in()
        return await self._call(method, path, params())

    def _room(self):
        return [("courseId", self._course), ("classId", self._class)]

    def _token_and_terminal(self):
        return [("token", self._token), ("terminalType", 1)]

    async def live_start(self, publish_type):
        await self._authorised("GET", "/api/live/start",
                               lambda: [("terminalType", 1), ("token", self._token)] + self._room() +
                               [("chapterId", self._chapter), ("terminalType", 0), ("clientType", 1),
                                ("publishType", publish_type)])

    async def live_stop(self):
        await self._authorised("POST", "/api/live/stop", lambda: [("token", self._token)] + self._room() + [
            ("chapterId", self._chapter), ("terminalType", 0), ("clientType", 1)])

    async def mute(self, on):
        path = "/api/live/mute/activate" if on else "/api/live/mute/cancel"
        await self._authorised("GET", path, lambda: self._token_and_terminal() + self._room())

    async def announce(self, text):
        await self._authorised("GET", "/api/course/modify-chatroom-announcement",
                               lambda: self._token_and_terminal() + self._room() +
                               [("clientType", 1), ("terminalType", 1), ("announcement", text)])

    async def raised_hands(self):
        data = await self._authorised("GET", "/api/interaction/query-raiseHandList",
                                      lambda: [("token", self._token)] + self._room() +
                                      [("clientType", 1), ("terminalType", 1)])
        return raise_hand_entries(data)

    async def agree(self, student_uid):
        await self._authorised("GET", "/api/interaction/agree-in-channel",
                               lambda: self._token_and_terminal() + self._room() +
                               [("studentId", student_uid), ("clientType", 1), ("terminalType", 1)])

    async def invite(self, student_uid):
        await self._authorised("GET", "/api/interaction/invite-student",
                               lambda: self._token_and_terminal() + self._room() +
                               [("studentId", student_uid), ("clientType", 1), ("terminalType", 1)])

    async def kick(self, student_uid):
        await self._authorised("GET", "/api/interaction/kick-student",
                               lambda: self._token_and_terminal() + self._room() +
                               [("studentId", student_uid), ("clientType", 1), ("terminalType", 1)])

    async def room_members(self, accounts):
        """Tells the school who is in the class's chat room (IM accounts)."""
        await self._authorised("POST", "/api/demo/room-members",
                               lambda: self._token_and_terminal() + self._room() + [("accids", ",".join(accounts))])

    async def name_and_picture(self, uid):
        """The nickname and head icon the school shows for an account."""
        data = await self._authorised("GET", "/api/interaction/get-others-info",
                                      lambda: self._token_and_terminal() + self._room() +
                                      [("userId", uid), ("clientType", 1), ("terminalType", 1)])
        return str(data.get("nickname") or ""), str(data.get("headImg") or "")
