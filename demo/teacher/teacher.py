#!/usr/bin/python3
"""The demo school's scripted teacher and its classmate bot.

    teacher.py --school <folder>/school.json [--role teacher|classmate]
               [--manual] [--class-minutes N] [--console]

The teacher (default) joins the class room and, unless --manual, starts the
class, posts the announcement, greets and posts a picture once the first
student is in the room, agrees to every raised hand as soon as it hears of
it (the room's event or word from the web API; otherwise it looks at the
queue every few seconds), answers every private message by quoting it and
ends the class after --class-minutes (0: never) or on the "end" command.
Whenever the web API says a student's push is in or failed ("talking <uid>",
"push-failed <uid>"), that he accepted an invitation ("accepted <uid>") or
that he left the mic ("left <uid>"), also with --manual, the room hears it.
With --manual it does only what it is told (it still answers private
messages). Commands come one per line on the control socket named by
"teacherControl" in school.json (mode 600), and with --console from the
standard input too: start, say <text>, picture, announce <text>, agree,
invite <uid>, kick <uid>, mute, unmute, end, talking <uid>, push-failed <uid>,
accepted <uid>, left <uid>, hands, forge-agree <uid>, status. Each gets one answer line, "ok ..." or
"error ...".

The classmate joins the room as "classmate1" and listens on "classmate.sock"
beside the teacher's socket for forge-agree <uid>, say <text> and status; the
teacher's forge-agree is passed on to it.

Logs go to <logs>/teacher.log (the classmate's to <logs>/classmate.log).
"""

import argparse
import asyncio
import json
import logging
import os
import signal
import sys

# The modules beside this file; no bytecode written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import classroom_events as events  # noqa: E402
from bots import ClassmateBot, TeacherBot  # noqa: E402
from classroom_im import ClassroomIm  # noqa: E402
from control import ControlServer, serve_console  # noqa: E402
from school_web import SchoolWebApi  # noqa: E402

ROLE_ACCOUNTS = {"teacher": "teacher", "classmate": "classmate1"}


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="The demo school's scripted teacher or classmate.")
    parser.add_argument("--school", required=True, help="the school.json the school wrote")
    parser.add_argument("--role", choices=sorted(ROLE_ACCOUNTS), default="teacher")
    parser.add_argument("--manual", action="store_true", help="no automatic lesson; commands only")
    parser.add_argument("--class-minutes", type=float, default=0, help="end the class after N minutes (0: never)")
    parser.add_argument("--console", action="store_true", help="read commands from the standard input too")
    return parser.parse_args(argv)


def set_up_logging(folder, role):
    os.makedirs(folder, mode=0o700, exist_ok=True)
    handler = logging.FileHandler(os.path.join(folder, "%s.log" % role), encoding="utf-8")
    handler.setFormatter(logging.Formatter("%(asctime)s %(levelname)s %(name)s: %(message)s"))
    logging.basicConfig(level=logging.INFO, handlers=[handler])
    logging.getLogger("slixmpp").setLevel(logging.WARNING)


def control_path(school, role):
    teacher_socket = school["teacherControl"]
    if role == "teacher":
        return teacher_socket
    return os.path.join(os.path.dirname(teacher_socket), "classmate.sock")


def staff_accounts(school):
    """The IM accounts that are no students: the teacher, the classmate bot, the manager."""
    accounts = school["accounts"]
    return {str(accounts[role]["imAccount"]) for role in ("teacher", "classmate1", "manager") if role in accounts}


def make_web_api(school):
    """The school's web API signed in as the teacher; None when the school runs none."""
    base = (school.get("webApi") or {}).get("base") or ""
    if not base:
        logging.getLogger("teacher").warning("school.json names no web API: the class state stays in the IM events")
        return None
    account = school["accounts"]["teacher"]
    room = school["classroom"]
    # The classroom's schedule id; a school without one uses its live room id.
    class_id = room.get("classId", room["liveRoomId"])
    return SchoolWebApi(base, school["ca"], account["login"], account["password"], room["courseId"], class_id,
                        room["chapterId"])


async def run(arguments, school):
    account = school["accounts"][ROLE_ACCOUNTS[arguments.role]]
    role_type = events.TEACHER_ROLE if arguments.role == "teacher" else events.STUDENT_ROLE
    # The picture the web API serves for the account, when the school names one.
    avatar = account.get("avatar", "")
    im = ClassroomIm(str(account["imAccount"]), account["imPassword"], school["xmpp"], school["ca"],
                     account["nick"], events.notify_extension(avatar, role_type), avatar)
    web = None
    if arguments.role == "teacher":
        web = make_web_api(school)
        bot = TeacherBot(im, web, account, school["classroom"], control_path(school, "classmate"))
    else:
        bot = ClassmateBot(im)

    control = ControlServer(control_path(school, arguments.role), bot.dispatch)
    await control.start()
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for number in (signal.SIGINT, signal.SIGTERM):
        loop.add_signal_handler(number, stop.set)
    # The bot runs until it is told to stop or the server refuses it; the
    # lesson and the console may end before that.
    ends = [asyncio.ensure_future(stop.wait()), asyncio.ensure_future(im.failed.wait())]
    work = []
    if arguments.console:
        work.append(asyncio.ensure_future(serve_console(bot.dispatch)))
    if arguments.role == "teacher" and not arguments.manual:
        work.append(asyncio.ensure_future(bot.lesson(arguments.class_minutes, staff_accounts(school))))
    im.start(school["classroom"]["chatRoomId"])
    try:
        await asyncio.wait(ends, return_when=asyncio.FIRST_COMPLETED)
    finally:
        for task in ends + work:
            task.cancel()
        await control.stop()
        im.stop()
        if web is not None:
            await web.close()
    return 1 if im.failed.is_set() else 0


def main(argv):
    arguments = parse_arguments(argv)
    with open(arguments.school, encoding="utf-8") as file:
        school = json.load(file)
    set_up_logging(school["logs"], arguments.role)
    logging.getLogger("teacher").info("%s bot starting (%s)", arguments.role,
                                      "manual" if arguments.manual else "automatic")
    return asyncio.run(run(arguments, school))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
