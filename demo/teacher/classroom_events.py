"""The classroom's texts as the student client reads them.

Room messages carry a type (0 text, 1 picture, 100 custom event) and, for
events, a JSON attachment whose "msgType" names the event. Only the texts
built here travel; nothing in this module talks to a server.
"""

import hashlib
import json
import struct
import zlib

TEXT = 0
PICTURE = 1
CUSTOM = 100

# The teacher's camera stream; the client also knows 2 and 3 (screen).
CAMERA_PUBLISH_TYPE = 1

# A member's role in the classroom as clients read it from the member's
# extension: 0 student, 1 supervisor, 2 assistant, 3 teacher.
TEACHER_ROLE = 3
STUDENT_ROLE = 0


def _compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def text_extension(role_type):
    return _compact({"roleType": role_type})


def notify_extension(head_icon, role_type):
    """What a member's join carries: its picture and its role."""
    return _compact({"headIcon": head_icon, "roleType": role_type})


def class_start(teacher_uid, course_id, nickname, head_icon="", publish_type=CAMERA_PUBLISH_TYPE):
    return _compact({
        "msgType": "classStart",
        "publishType": publish_type,
        "publishUser": int(teacher_uid),
        "courseId": int(course_id),
        "nickName": nickname,
        "headIcon": head_icon,
    })


def class_over(course_id, out_room=False):
    return _compact({"msgType": "classOver", "courseId": int(course_id), "outRoom": out_room})


def agree_raise_hand(student_uid, nickname, head_icon=""):
    return _compact({"msgType": "agreeRaiseHand", "accid": str(student_uid), "nickname": nickname,
                     "headIcon": head_icon})


def _member_event(name, student_uid, nickname, head_icon):
    return _compact({"msgType": name, "accid": str(student_uid), "nickname": nickname, "headIcon": head_icon})


def invite_join_in_channel(student_uid, nickname, head_icon=""):
    """The teacher invites the student to the mic: his own client asks him."""
    return _member_event("inviteJoinInChannel", student_uid, nickname, head_icon)


def accept_invite(student_uid, nickname, head_icon=""):
    """The student accepted the teacher's invitation: his own client goes on
    the mic, and every on-mic list shows him agreed."""
    return _member_event("acceptInvite", student_uid, nickname, head_icon)


def new_in_channel(student_uid, nickname, head_icon=""):
    """The student's stream is in: his on-mic entry shows him talking."""
    return _member_event("newInChannel", student_uid, nickname, head_icon)


def push_stream_fail(student_uid, nickname, head_icon=""):
    """The student's stream did not connect: his entry shows the failure."""
    return _member_event("pushStreamFail", student_uid, nickname, head_icon)


def new_out_channel(student_uid, nickname, head_icon=""):
    """The student left the mic or its queue: his on-mic entry goes."""
    return _member_event("newOutChannel", student_uid, nickname, head_icon)


def kick_out_of_channel(student_uid, nickname, head_icon=""):
    """The teacher took the student off the mic: his entry goes, and his own
    client stops sending his voice."""
    return _member_event("kickOutOfChannel", student_uid, nickname, head_icon)


def class_mute(mute):
    return _compact({"msgType": "classMute", "mute": bool(mute)})


def update_announcement(text, teacher_uid, nickname):
    return _compact({"msgType": "updateAnnouncement", "announcement": text, "accid": str(teacher_uid),
                     "nickname": nickname})


def read_event(attachment):
    """The event object of a custom message, or None when it names none."""
    try:
        value = json.loads(attachment)
    except (ValueError, TypeError):
        return None
    if not isinstance(value, dict) or not isinstance(value.get("msgType"), str):
        return None
    return value


def picture_attachment(url, data, width, height, name, extension):
    return _compact({
        "md5": hashlib.md5(data).hexdigest(),
        "size": len(data),
        "url": url,
        "name": name,
        "ext": extension,
        "w": width,
        "h": height,
    })


def _png_chunk(kind, payload):
    chunk = kind + payload
    return struct.pack(">I", len(payload)) + chunk + struct.pack(">I", zlib.crc32(chunk) & 0xFFFFFFFF)


def blackboard_png(width=320, height=180):
    """A small blackboard picture: green board, lighter chalk lines."""
    board, chalk = (34, 85, 51), (220, 230, 220)
    rows = []
    for y in range(height):
        row = bytearray([0])  # no filter
        for x in range(width):
            on_line = y % 30 == 15 and 20 <= x < width - 20 - (y // 30) * 25
            row.extend(chalk if on_line else board)
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header) +
            _png_chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + _png_chunk(b"IEND", b""))
