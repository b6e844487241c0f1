#!/usr/bin/python3
"""Runs the client from its program folder and returns as soon as no program
of that folder runs any more.

  demo/client_session.py <program folder> <program> [arguments...]

Signing out starts the client again as a new, detached process (and an update
runs the updater, which starts it again), so the first process ending is not
the session ending. This process makes itself the "subreaper" of what it
starts: every detached descendant whose parent ends becomes its child, so it
learns of each ending from the kernel, and it only reads its own children's
list, never every process on the machine. Descendants of other programs (a
session bus the client caused to start) are not waited for."""

import ctypes
import os
import signal
import sys

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def children():
    """This process's children (every thread's)."""
    pids = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open("/proc/self/task/%s/children" % task, encoding="ascii") as f:
                pids.extend(int(pid) for pid in f.read().split())
        except OSError:
            pass
    return pids


def runs_from(pid, folder):
    """Whether process `pid` runs a program of `folder` (one the updater has
    just replaced too)."""
    try:
        program = os.readlink("/proc/%d/exe" % pid)
    except OSError:
        return False
    if program.endswith(" (deleted)"):
        program = program[:-len(" (deleted)")]
    return os.path.dirname(program) == folder


def run(folder, command):
    """Starts `command` in `folder` and waits until no program of `folder`
    runs among this process's children; the first program's exit code."""
    folder = os.path.realpath(folder)
    become_subreaper()
    first = os.fork()
    if first == 0:
        try:
            os.chdir(folder)
            os.execv(command[0], command)
        finally:
            os._exit(127)
    # Ctrl+C reaches the client too, which ends; the caller stops the rest.
    signal.signal(signal.SIGINT, lambda _number, _frame: None)
    code = 0
    while True:
        try:
            pid, status = os.waitpid(-1, 0)
        except ChildProcessError:
            break
        if pid == first:
            code = os.waitstatus_to_exitcode(status)
        if not any(runs_from(child, folder) for child in children()):
            break
    return code


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    return run(sys.argv[1], [os.path.abspath(sys.argv[2])] + sys.argv[3:])


if __name__ == "__main__":
    sys.exit(main())
