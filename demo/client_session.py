#!/usr/bin/python3
"""Runs the client from its program folder and returns as soon as no program
of that folder runs any more.

  demo/client_session.py [--bus-log <file>] <program folder> <program> [arguments...]

Signing out starts the client again as a new, detached process (and an update
runs the updater, which starts it again), so the first process ending is not
the session ending. This process makes itself the "subreaper" of what it
starts: every detached descendant whose parent ends becomes its child, so it
learns of each ending from the kernel, and it only reads its own children's
list, never every process on the machine. Descendants of other programs are
not waited for. SIGTERM or SIGHUP (a closed terminal) ends the clients (the
first and any started again), and the session returns when they have ended.

Without a session bus in the environment, the client's D-Bus library would
start one itself (dbus-launch), and with it the secret store and the
accessibility bus, all of which would outlive the client. The client gets a
bus of this session's own instead, in a process group of its own (so that a
Ctrl+C in the terminal does not end it under the client); when the clients
have ended, that group (the bus and every service it started) is ended and
waited for. A bus named by the environment is used as it is.

  --bus-log <file>  where the private bus and its services write (default:
                    this process's stderr)"""

import ctypes
import os
import signal
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
# How long the private bus's services get to end after SIGTERM before they
# are killed.
BUS_END_BOUND = 10
# Taken by sigwaitinfo() in the session's own loop, never by a handler: a
# handler runs between any two steps of the main loop, in the middle of
# whatever it was doing (even the first import of a codec), and what it did
# there could fail. SIGHUP is how a closed terminal ends the session: the
# clients started again and the private bus are in other groups and sessions,
# so nothing but this process ends them then.
ENDING_SIGNALS = {signal.SIGTERM, signal.SIGHUP}
TAKEN_SIGNALS = ENDING_SIGNALS | {signal.SIGCHLD}


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def unblock_signals():
    """In a child about to run a program: the signal mask outlives exec, and
    no program expects signals blocked."""
    signal.pthread_sigmask(signal.SIG_SETMASK, set())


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


def end_programs_of(folder):
    for child in children():
        if runs_from(child, folder):
            try:
                os.kill(child, signal.SIGTERM)
            except ProcessLookupError:
                pass


def start_private_bus(log_path):
    """Starts a session bus as the leader of a process group of its own; its
    process id and address."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.setpgid(0, 0)
            os.close(read_end)
            os.set_inheritable(write_end, True)
            null = os.open(os.devnull, os.O_RDONLY)
            os.dup2(null, 0)
            if log_path:
                log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
                os.dup2(log, 1)
                os.dup2(log, 2)
            else:
                os.dup2(2, 1)
            unblock_signals()
            os.execvp("dbus-daemon",
                      ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end])
        finally:
            os._exit(127)
    os.close(write_end)
    with os.fdopen(read_end, encoding="utf-8") as announced:
        address = announced.readline().strip()
    if not address:
        end_process_group(pid)
        raise RuntimeError("the session bus did not start (dbus-daemon, from the dbus package)")
    return pid, address


def reap_ended_children():
    """{pid: wait status} of the children that have ended, reaped."""
    ended = {}
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return ended
        if pid == 0:
            return ended
        ended[pid] = status


def group_runs(group):
    try:
        os.killpg(group, 0)
    except ProcessLookupError:
        return False
    return True


def end_process_group(group):
    """Ends every process of `group` and waits until none is left. They are
    this process's children by then, or become so as their parents end (the
    subreaper receives the orphans), so they are reaped here."""
    signal_to_send = signal.SIGTERM
    deadline = time.monotonic() + BUS_END_BOUND
    while group_runs(group):
        if signal_to_send is not None:
            try:
                os.killpg(group, signal_to_send)
            except ProcessLookupError:
                break
            signal_to_send = None
        elif time.monotonic() > deadline:
            signal_to_send = signal.SIGKILL
            deadline = float("inf")
        reap_ended_children()
        time.sleep(0.05)


class Session:
    """The clients of one program folder, ended together on SIGTERM or
    SIGHUP."""

    def __init__(self, folder):
        self.folder = folder
        # Blocked before anything starts: an ending signal from then on
        # waits until the session takes it, and no child's ending is missed.
        # Ctrl+C in the terminal reaches the client too, which ends; the
        # caller stops the rest, so this process leaves it pending.
        signal.pthread_sigmask(signal.SIG_BLOCK, TAKEN_SIGNALS | {signal.SIGINT})

    def run(self, command, environment):
        """Starts `command` and waits until no program of the folder runs
        among this process's children; the first program's exit code."""
        pending = ENDING_SIGNALS & signal.sigpending()
        if pending:
            return 128 + min(pending)
        first = os.fork()
        if first == 0:
            try:
                unblock_signals()
                # Ctrl+C in the terminal ends the client, also where the
                # shell that started this session in the background had this
                # process ignore it.
                signal.signal(signal.SIGINT, signal.SIG_DFL)
                os.chdir(self.folder)
                os.execve(command[0], command, environment)
            finally:
                os._exit(127)
        code = 0
        ending = False
        first_runs = True
        while True:
            if signal.sigwaitinfo(TAKEN_SIGNALS).si_signo in ENDING_SIGNALS:
                ending = True
            else:
                ended = reap_ended_children()
                if first in ended:
                    code = os.waitstatus_to_exitcode(ended[first])
                    first_runs = False
                if ended and not any(runs_from(child, self.folder) for child in children()):
                    break
            if ending:
                # The first child too, which may not have become the client
                # yet; and a client started again just as the others were
                # ended.
                if first_runs:
                    os.kill(first, signal.SIGTERM)
                end_programs_of(self.folder)
        return code


def run(folder, command, bus_log=None):
    """Runs the clients of `folder` (see above); the first program's exit
    code, 128 plus the signal's number when a signal ended it."""
    folder = os.path.realpath(folder)
    become_subreaper()
    session = Session(folder)
    environment = dict(os.environ)
    bus = None
    try:
        if not environment.get("DBUS_SESSION_BUS_ADDRESS"):
            bus, environment["DBUS_SESSION_BUS_ADDRESS"] = start_private_bus(bus_log)
        code = session.run(command, environment)
    finally:
        if bus is not None:
            end_process_group(bus)
    return code if code >= 0 else 128 - code


def main():
    arguments = sys.argv[1:]
    bus_log = None
    if len(arguments) >= 2 and arguments[0] == "--bus-log":
        bus_log = arguments[1]
        arguments = arguments[2:]
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    return run(arguments[0], [os.path.abspath(arguments[1])] + arguments[2:], bus_log)


if __name__ == "__main__":
    sys.exit(main())
