"""What the demo school keeps, in SQLite: accounts (salted password hashes),
sign-in tokens, courses, chapters, enrolments, the live class's state, the
raised hands and the on-mic list, phone codes and feedback.

Every statement takes its values as parameters; nothing from a request is
ever pasted into SQL text."""

import base64
import hashlib
import hmac
import os
import re
import secrets
import sqlite3
import time

SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (
    uid INTEGER PRIMARY KEY,
    role TEXT UNIQUE NOT NULL,          -- student, classmate1, classmate2, teacher, manager
    login TEXT UNIQUE NOT NULL,
    nick TEXT NOT NULL,
    phone TEXT UNIQUE NOT NULL,
    salt BLOB NOT NULL,
    hash BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, uid INTEGER NOT NULL, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS courses (
    id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL, title TEXT NOT NULL, cover TEXT NOT NULL,
    public INTEGER NOT NULL, teacher_uid INTEGER NOT NULL, period INTEGER NOT NULL,
    chat_room_id INTEGER NOT NULL, start_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS chapters (
    id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL, title TEXT NOT NULL,
    start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL, ended INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS enrolments (uid INTEGER NOT NULL, course_id INTEGER NOT NULL,
    PRIMARY KEY (uid, course_id));
CREATE TABLE IF NOT EXISTS managers (course_id INTEGER NOT NULL, uid INTEGER NOT NULL,
    PRIMARY KEY (course_id, uid));
CREATE TABLE IF NOT EXISTS classes (
    course_id INTEGER PRIMARY KEY, live INTEGER NOT NULL DEFAULT 0, publish_type INTEGER NOT NULL DEFAULT 0,
    chapter_id INTEGER NOT NULL DEFAULT 0, mute INTEGER NOT NULL DEFAULT 0, announcement TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS hands (
    course_id INTEGER NOT NULL, uid INTEGER NOT NULL, status INTEGER NOT NULL, raised REAL NOT NULL,
    PRIMARY KEY (course_id, uid)
);
CREATE TABLE IF NOT EXISTS sms_codes (phone TEXT PRIMARY KEY, code TEXT NOT NULL, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS feedback (title TEXT, content TEXT, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS listen_records (uid INTEGER NOT NULL, course_id INTEGER NOT NULL, class_id INTEGER,
    created REAL NOT NULL);
"""

# The on-mic queue's statuses as the web API sends them.
HAND_WAITING, HAND_AGREED, HAND_TALKING, HAND_FAILED = 0, 1, 2, 3
# The teacher's invitation to the mic: kept with the queue, never listed.
HAND_INVITED = -1

# Demo accounts: role, uid, login, nick, phone. The uids are the IM account
# names too (the client signs in to IM with its uid), and they fit 32 bits
# because the raised-hand list carries them so.
ACCOUNTS = [
    ("student", 100001, "xiaoming", "小明", "13800000001"),
    ("classmate1", 100002, "xiaohong", "小红", "13800000002"),
    ("classmate2", 100003, "xiaogang", "小刚", "13800000003"),
    ("teacher", 100010, "teacher_wang", "王老师", "13800000010"),
    ("manager", 100011, "assistant_li", "李助教", "13800000011"),
]

LIVE_COURSE, SPEAKING_COURSE, PUBLIC_COURSE = 2001, 2002, 2101
LIVE_CHAPTER = 4002
DAY_MS = 24 * 3600 * 1000
SMS_CODE_SECONDS = 300

# The client sends a phone number as its dialling code, "-" and the number
# ("86-13800000001"); the accounts keep mainland numbers bare.
MAINLAND_CODE = "86"
_PHONE = re.compile(r"(?:([0-9]{1,4})-)?([0-9]+)")


def phone_key(phone):
    """The number `phone` stands for, as the accounts and the phone codes
    keep it: a mainland number ("86-" in front, or none: the school's own
    pages and the account field send it bare) without its code, a number of
    another country with its code and "-", so that it never meets a mainland
    account with the same digits. Any other text is kept as it is and
    matches no account's number."""
    match = _PHONE.fullmatch(phone)
    if match is None:
        return phone
    code, number = match.groups()
    return number if code is None or code == MAINLAND_CODE else code + "-" + number


def password_digest(password):
    """What the client sends in place of the password: the MD5 of its Latin-1
    bytes, in Base64 without padding."""
    md5 = hashlib.md5(password.encode("latin-1")).digest()
    return base64.b64encode(md5).decode("ascii").rstrip("=")


def _hash(secret, salt):
    return hashlib.scrypt(secret.encode("utf-8"), salt=salt, n=2 ** 14, r=8, p=1, dklen=32)


def password_matches(account, digest):
    """Whether `account` (a row of password_record, or None) has a password
    with `digest`. It only hashes, so it may run on any thread."""
    if account is None:
        # Same work as a real check, so a wrong name answers no faster.
        _hash(digest, b"\0" * 16)
        return False
    return hmac.compare_digest(_hash(digest, account["salt"]), account["hash"])


def new_password():
    # Letters and digits a person can type from the console without doubt.
    alphabet = "abcdefghjkmnpqrstuvwxyz23456789"
    return "".join(secrets.choice(alphabet) for _ in range(10))


class Store:
    """`secrets_of_roles` (role -> {"password": ...}) seeds the accounts on
    the first run; the database keeps only salted hashes of the passwords."""

    def __init__(self, path, secrets_of_roles):
        self.db = sqlite3.connect(path, isolation_level=None, check_same_thread=False)
        os.chmod(path, 0o600)
        self.db.row_factory = sqlite3.Row
        self.db.executescript(SCHEMA)
        if self.db.execute("SELECT COUNT(*) FROM accounts").fetchone()[0] == 0:
            self._seed(secrets_of_roles)
        self.open_todays_lesson()

    # ---- first run ---------------------------------------------------------

    def _seed(self, secrets_of_roles):
        now_ms = int(time.time() * 1000)
        with self.db:
            self.db.execute("BEGIN")
            for role, uid, login, nick, phone in ACCOUNTS:
                password = secrets_of_roles[role]["password"]
                salt = os.urandom(16)
                self.db.execute(
                    "INSERT INTO accounts (uid, role, login, nick, phone, salt, hash)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?)",
                    (uid, role, login, nick, phone, salt, _hash(password_digest(password), salt)))
            teacher = self.uid_of("teacher")
            courses = [
                (LIVE_COURSE, 3001, "Python 编程入门（直播课）", "covers/python.png", 0, 880001, now_ms - 7 * DAY_MS),
                (SPEAKING_COURSE, 3002, "英语口语每日练", "covers/english.png", 0, 880002, now_ms + 2 * DAY_MS),
                (PUBLIC_COURSE, 3101, "公开课：高效学习的方法", "covers/method.png", 1, 880101, now_ms + DAY_MS),
            ]
            for course_id, class_id, title, cover, public, room, start in courses:
                self.db.execute(
                    "INSERT INTO courses (id, class_id, title, cover, public, teacher_uid, period, chat_room_id,"
                    " start_ms) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)",
                    (course_id, class_id, title, cover, public, teacher, room, start))
                self.db.execute("INSERT INTO classes (course_id) VALUES (?)", (course_id,))
                self.db.execute("INSERT INTO managers (course_id, uid) VALUES (?, ?)",
                                (course_id, self.uid_of("manager")))
            chapters = [
                (4001, LIVE_COURSE, "第一课：安装与第一个程序", now_ms - 7 * DAY_MS, 1),
                (LIVE_CHAPTER, LIVE_COURSE, "第二课：变量与循环", now_ms, 0),
                (4003, LIVE_COURSE, "第三课：函数", now_ms + 7 * DAY_MS, 0),
                (4011, SPEAKING_COURSE, "问候与介绍", now_ms + 2 * DAY_MS, 0),
                (4012, SPEAKING_COURSE, "问路", now_ms + 3 * DAY_MS, 0),
                (4101, PUBLIC_COURSE, "时间管理", now_ms + DAY_MS, 0),
            ]
            for chapter_id, course_id, title, start, ended in chapters:
                self.db.execute(
                    "INSERT INTO chapters (id, course_id, title, start_ms, end_ms, ended) VALUES (?, ?, ?, ?, ?, ?)",
                    (chapter_id, course_id, title, start, start + 3600 * 1000, ended))
            for role in ("student", "classmate1", "classmate2"):
                for course_id in (LIVE_COURSE, SPEAKING_COURSE):
                    self.db.execute("INSERT INTO enrolments (uid, course_id) VALUES (?, ?)",
                                    (self.uid_of(role), course_id))

    def open_todays_lesson(self):
        """Every start of the school offers the live course's lesson again,
        starting now: not yet begun, nobody on the mic."""
        now_ms = int(time.time() * 1000)
        with self.db:
            self.db.execute("BEGIN")
            self.db.execute("UPDATE chapters SET start_ms = ?, end_ms = ?, ended = 0 WHERE id = ?",
                            (now_ms, now_ms + 3600 * 1000, LIVE_CHAPTER))
            self.db.execute("UPDATE classes SET live = 0, publish_type = 0, chapter_id = 0, mute = 0")
            self.db.execute("DELETE FROM hands")

    # ---- accounts and tokens -------------------------------------------------

    def uid_of(self, role):
        return self.db.execute("SELECT uid FROM accounts WHERE role = ?", (role,)).fetchone()[0]

    def account(self, uid):
        return self.db.execute("SELECT * FROM accounts WHERE uid = ?", (uid,)).fetchone()

    def accounts(self):
        return self.db.execute("SELECT * FROM accounts ORDER BY uid").fetchall()

    def password_record(self, login):
        """The account whose login or phone is `login`, or None."""
        return self.db.execute("SELECT * FROM accounts WHERE login = ? OR phone = ?",
                               (login, phone_key(login))).fetchone()

    def account_by_phone(self, phone):
        return self.db.execute("SELECT * FROM accounts WHERE phone = ?", (phone_key(phone),)).fetchone()

    def issue_token(self, uid):
        token = secrets.token_urlsafe(24)
        self.db.execute("INSERT INTO tokens (token, uid, created) VALUES (?, ?, ?)", (token, uid, time.time()))
        return token

    def uid_of_token(self, token):
        if not token:
            return None
        row = self.db.execute("SELECT uid FROM tokens WHERE token = ?", (token,)).fetchone()
        return row[0] if row else None

    def update_nick(self, uid, nick):
        self.db.execute("UPDATE accounts SET nick = ? WHERE uid = ?", (nick, uid))

    # ---- phone codes ---------------------------------------------------------

    def new_sms_code(self, phone):
        code = "%06d" % secrets.randbelow(1000000)
        self.db.execute("INSERT OR REPLACE INTO sms_codes (phone, code, created) VALUES (?, ?, ?)",
                        (phone_key(phone), code, time.time()))
        return code

    def take_sms_code(self, phone, code):
        """True once for the code last sent to the phone, within its time."""
        phone = phone_key(phone)
        row = self.db.execute("SELECT code, created FROM sms_codes WHERE phone = ?", (phone,)).fetchone()
        if row is None or time.time() - row["created"] > SMS_CODE_SECONDS:
            return False
        # As bytes: a code in other characters than ASCII (the sign-in page
        # takes any text) is a wrong code, not a failed comparison.
        if not hmac.compare_digest(row["code"].encode("utf-8"), code.encode("utf-8")):
            return False
        self.db.execute("DELETE FROM sms_codes WHERE phone = ?", (phone,))
        return True

    # ---- courses ---------------------------------------------------------------

    def course(self, course_id):
        return self.db.execute("SELECT * FROM courses WHERE id = ?", (course_id,)).fetchone()

    def course_by_room(self, room_id):
        return self.db.execute("SELECT * FROM courses WHERE chat_room_id = ?", (room_id,)).fetchone()

    def own_courses(self, uid):
        return self.db.execute(
            "SELECT c.* FROM courses c JOIN enrolments e ON e.course_id = c.id WHERE e.uid = ? ORDER BY c.id",
            (uid,)).fetchall()

    def taught_courses(self, uid):
        return self.db.execute("SELECT * FROM courses WHERE teacher_uid = ? ORDER BY id", (uid,)).fetchall()

    def public_courses(self, key=""):
        return self.db.execute("SELECT * FROM courses WHERE public = 1 AND instr(title, ?) > 0 ORDER BY id",
                               (key,)).fetchall()

    def all_courses(self):
        return self.db.execute("SELECT * FROM courses ORDER BY id").fetchall()

    def chapters(self, course_id):
        return self.db.execute("SELECT * FROM chapters WHERE course_id = ? ORDER BY start_ms",
                               (course_id,)).fetchall()

    def is_enrolled(self, uid, course_id):
        return self.db.execute("SELECT 1 FROM enrolments WHERE uid = ? AND course_id = ?",
                               (uid, course_id)).fetchone() is not None

    def enrol(self, uid, course_id):
        self.db.execute("INSERT OR IGNORE INTO enrolments (uid, course_id) VALUES (?, ?)", (uid, course_id))

    def leave_course(self, uid, course_id):
        self.db.execute("DELETE FROM enrolments WHERE uid = ? AND course_id = ?", (uid, course_id))

    def add_listen_record(self, uid, course_id, class_id):
        self.db.execute("INSERT INTO listen_records (uid, course_id, class_id, created) VALUES (?, ?, ?, ?)",
                        (uid, course_id, class_id, time.time()))

    def listen_records(self, uid):
        return self.db.execute(
            "SELECT DISTINCT c.* FROM courses c JOIN listen_records r ON r.course_id = c.id WHERE r.uid = ?"
            " ORDER BY c.id", (uid,)).fetchall()

    def add_feedback(self, title, content):
        self.db.execute("INSERT INTO feedback (title, content, created) VALUES (?, ?, ?)",
                        (title, content, time.time()))

    # ---- the class -------------------------------------------------------------

    def class_state(self, course_id):
        return self.db.execute("SELECT * FROM classes WHERE course_id = ?", (course_id,)).fetchone()

    def manager_uids(self, course_id):
        return [r[0] for r in self.db.execute("SELECT uid FROM managers WHERE course_id = ? ORDER BY uid",
                                              (course_id,))]

    def may_control(self, uid, course_id):
        """Only the class's teacher or one of its managers."""
        course = self.course(course_id)
        return course is not None and (uid == course["teacher_uid"] or uid in self.manager_uids(course_id))

    def set_live(self, course_id, live, publish_type=0, chapter_id=0):
        with self.db:
            self.db.execute("BEGIN")
            self.db.execute("UPDATE classes SET live = ?, publish_type = ?, chapter_id = ? WHERE course_id = ?",
                            (1 if live else 0, publish_type if live else 0, chapter_id, course_id))
            if not live:
                self.db.execute("DELETE FROM hands WHERE course_id = ?", (course_id,))
                self.db.execute("UPDATE chapters SET ended = 1 WHERE id = ?", (chapter_id,))

    def set_mute(self, course_id, mute):
        self.db.execute("UPDATE classes SET mute = ? WHERE course_id = ?", (1 if mute else 0, course_id))

    def set_announcement(self, course_id, text):
        self.db.execute("UPDATE classes SET announcement = ? WHERE course_id = ?", (text, course_id))

    def hands(self, course_id):
        return self.db.execute(
            "SELECT h.uid, h.status, a.nick FROM hands h JOIN accounts a ON a.uid = h.uid"
            " WHERE h.course_id = ? ORDER BY h.raised", (course_id,)).fetchall()

    def hand_status(self, course_id, uid):
        row = self.db.execute("SELECT status FROM hands WHERE course_id = ? AND uid = ?",
                              (course_id, uid)).fetchone()
        return None if row is None else row[0]

    def set_hand(self, course_id, uid, status):
        self.db.execute(
            "INSERT INTO hands (course_id, uid, status, raised) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (course_id, uid) DO UPDATE SET status = excluded.status",
            (course_id, uid, status, time.time()))

    def drop_hand(self, course_id, uid):
        self.db.execute("DELETE FROM hands WHERE course_id = ? AND uid = ?", (course_id, uid))

    def invite(self, course_id, uid, at):
        """The student's invitation to the mic, made at `at`, unless he has
        another entry in the queue; an invitation made again starts anew."""
        self.db.execute(
            "INSERT INTO hands (course_id, uid, status, raised) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (course_id, uid) DO UPDATE SET raised = excluded.raised WHERE status = ?",
            (course_id, uid, HAND_INVITED, at, HAND_INVITED))

    def drop_invitations_made_before(self, course_id, at):
        self.db.execute("DELETE FROM hands WHERE course_id = ? AND status = ? AND raised < ?",
                        (course_id, HAND_INVITED, at))

    def drop_invitation(self, course_id, uid):
        self.db.execute("DELETE FROM hands WHERE course_id = ? AND uid = ? AND status = ?",
                        (course_id, uid, HAND_INVITED))
