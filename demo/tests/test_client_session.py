#!/usr/bin/python3
"""How scripts/run.sh waits for the client (demo/client_session.py): a client
that starts itself again, detached, and quits (as signing out does) is waited
for until the new one ends too; a detached program of another folder that it
left running is not. SIGTERM ends the clients, and the session after them.
Without a session bus in the environment the client gets one of its own,
which ends with the session together with what it started. A closed terminal
(SIGHUP to the session's process group) ends all of it too."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
WAIT_BOUND = 60  # seconds: the suite's one bound on waits for other processes

# Run by a copy of the shell that stands for the client program. The
# subshells end at once, so what they start is left without a parent.
FIRST = """
( sleep 600 & echo $! > "$T/other.pid" )
( "$0" -c 'sleep 1; : > "$T/second.ended"' & )
: > "$T/first.ended"
exit 3
"""


class ClientSessionTest(unittest.TestCase):
    def test_waits_for_the_clients_started_again_and_no_other_program(self):
        with tempfile.TemporaryDirectory() as folder:
            program_folder = os.path.join(folder, "bin")
            os.mkdir(program_folder)
            client = os.path.join(program_folder, "LUMO")
            shutil.copy2(os.path.realpath("/bin/sh"), client)
            marks = os.path.join(folder, "marks")
            os.mkdir(marks)
            try:
                # A generous bound: the other program runs for ten minutes.
                result = subprocess.run([sys.executable, os.path.join(DEMO, "client_session.py"), program_folder,
                                         client, "-c", FIRST], env=dict(os.environ, T=marks), timeout=300)
                self.assertEqual(result.returncode, 3)
                self.assertTrue(os.path.exists(os.path.join(marks, "first.ended")))
                self.assertTrue(os.path.exists(os.path.join(marks, "second.ended")))
                with open(os.path.join(marks, "other.pid"), encoding="ascii") as f:
                    other = int(f.read())
                os.kill(other, 0)  # still running: it was not waited for
            finally:
                if os.path.exists(os.path.join(marks, "other.pid")):
                    with open(os.path.join(marks, "other.pid"), encoding="ascii") as f:
                        try:
                            os.kill(int(f.read()), signal.SIGTERM)
                        except (OSError, ValueError):
                            pass


def programs_running_from(folder):
    """{pid: program name} of every process that runs a program of `folder`."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                program = os.readlink("/proc/%s/exe" % entry)
            except OSError:
                continue
            if os.path.dirname(program) == folder:
                found[int(entry)] = os.path.basename(program)
    return found


def wait_for(condition):
    deadline = time.monotonic() + WAIT_BOUND
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


def runs(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class SessionFolder:
    """A temporary program folder holding copies of system programs under
    the names the session sees."""

    def __init__(self, programs):
        self.temporary = tempfile.TemporaryDirectory()
        self.bin = os.path.join(self.temporary.name, "bin")
        self.marks = os.path.join(self.temporary.name, "marks")
        os.mkdir(self.bin)
        os.mkdir(self.marks)
        for name, original in programs.items():
            shutil.copy2(os.path.realpath(original), os.path.join(self.bin, name))

    def program(self, name):
        return os.path.join(self.bin, name)

    def mark(self, name):
        return os.path.join(self.marks, name)

    def cleanup(self):
        for pid in programs_running_from(self.bin):
            os.kill(pid, signal.SIGKILL)
        self.temporary.cleanup()


# A client that signs out: starts another program of its folder, detached,
# and quits.
STARTS_ANOTHER = """
( "$(dirname "$0")/lingering" 600 & )
exit 0
"""


class SessionEndTest(unittest.TestCase):
    def test_sigterm_ends_the_clients_then_the_session(self):
        cases = [
            ("the first client runs", ["LUMO", "600"], {"LUMO": "/bin/sleep"}, {"LUMO"}),
            ("a client started again runs", ["LUMO", "-c", STARTS_ANOTHER],
             {"LUMO": "/bin/sh", "lingering": "/bin/sleep"}, {"lingering"}),
        ]
        for name, command, programs, running in cases:
            with self.subTest(name):
                folder = SessionFolder(programs)
                self.addCleanup(folder.cleanup)
                session = subprocess.Popen([sys.executable, os.path.join(DEMO, "client_session.py"), folder.bin,
                                            folder.program(command[0])] + command[1:])
                try:
                    self.assertTrue(wait_for(lambda: set(programs_running_from(folder.bin).values()) == running))
                    session.send_signal(signal.SIGTERM)
                    session.wait(WAIT_BOUND)
                    self.assertEqual(programs_running_from(folder.bin), {})
                finally:
                    if session.poll() is None:
                        session.kill()
                        session.wait(WAIT_BOUND)

    def test_sigterm_at_any_moment_of_the_start_leaves_nothing_running(self):
        # From before the session has taken SIGTERM in hand to after the
        # client started again runs: whatever the session is doing when the
        # signal comes (starting the client, reaping the first, reading its
        # children for the first time), it ends what runs and then itself.
        for delay_ms in range(0, 250, 4):
            with self.subTest(delay_ms=delay_ms):
                folder = SessionFolder({"LUMO": "/bin/sh", "lingering": "/bin/sleep"})
                self.addCleanup(folder.cleanup)
                # A file, not a pipe: a client left running would hold a
                # pipe open and hide what the session printed.
                with open(folder.mark("stderr"), "w", encoding="utf-8") as errors:
                    session = subprocess.Popen([sys.executable, os.path.join(DEMO, "client_session.py"), folder.bin,
                                                folder.program("LUMO"), "-c", STARTS_ANOTHER], stderr=errors)
                try:
                    time.sleep(delay_ms / 1000)
                    session.send_signal(signal.SIGTERM)
                    session.wait(WAIT_BOUND)
                    with open(folder.mark("stderr"), encoding="utf-8") as errors:
                        self.assertNotIn("Traceback", errors.read())
                    # Ended by the signal before it blocked it, or by itself
                    # after ending the clients.
                    self.assertIn(session.returncode, (-signal.SIGTERM, 0, 128 + signal.SIGTERM))
                    self.assertEqual(programs_running_from(folder.bin), {})
                finally:
                    if session.poll() is None:
                        session.kill()
                        session.wait(WAIT_BOUND)


# Records the session bus the client sees, and has it start the secret store
# and the accessibility bus, as the client does, with their process ids.
USES_THE_BUS = """
echo "$DBUS_SESSION_BUS_ADDRESS" > "$T/address"
for name in org.freedesktop.secrets org.a11y.Bus; do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \\
    org.freedesktop.DBus.StartServiceByName string:$name uint32:0 > /dev/null
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \\
    org.freedesktop.DBus.GetConnectionUnixProcessID string:$name >> "$T/services"
done
"""
ASKS_THE_BUS = USES_THE_BUS + "exit 0\n"


def environment_without_a_bus(folder, **extra):
    """The environment of a session whose client gets a bus of the session's
    own. A runtime folder of its own: the secret store and the accessibility
    bus started there must not take over the sockets of those that other
    tests use."""
    runtime = folder.mark("runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, T=folder.marks, XDG_RUNTIME_DIR=runtime)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update(extra)
    return env


def bus_of(folder):
    """The address of the bus the client saw and the process ids of the
    services it started there."""
    with open(folder.mark("address"), encoding="ascii") as f:
        address = f.read().strip()
    services = []
    if os.path.exists(folder.mark("services")):
        with open(folder.mark("services"), encoding="ascii") as f:
            services = [int(pid) for pid in re.findall(r"uint32 (\d+)", f.read())]
    return address, services


def bus_answers(address):
    answer = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=WAIT_BOUND)
    return answer.returncode == 0


class SessionBusTest(unittest.TestCase):
    def run_session(self, environment):
        folder = SessionFolder({"LUMO": "/bin/sh"})
        self.addCleanup(folder.cleanup)
        result = subprocess.run([sys.executable, os.path.join(DEMO, "client_session.py"),
                                 "--bus-log", folder.mark("bus.log"), folder.bin, folder.program("LUMO"), "-c",
                                 ASKS_THE_BUS], env=environment_without_a_bus(folder, **environment),
                                timeout=WAIT_BOUND)
        self.assertEqual(result.returncode, 0)
        return bus_of(folder)

    def test_without_a_bus_the_client_gets_one_that_ends_with_the_session(self):
        address, services = self.run_session({})
        self.assertTrue(address)
        self.assertEqual(len(services), 2)
        for pid in services:
            self.assertFalse(runs(pid), "process %d of the session's bus still runs" % pid)
        self.assertFalse(bus_answers(address), "the session's bus still answers")

    def test_a_bus_of_the_environment_is_kept(self):
        address, _ = self.run_session({"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/lumo-bus"})
        self.assertEqual(address, "unix:path=/nonexistent/lumo-bus")


class ClosedTerminalTest(unittest.TestCase):
    def test_sighup_to_the_group_ends_the_clients_and_the_private_bus(self):
        # A closed terminal sends SIGHUP to the process group the session
        # runs in. A client started again runs in a session of its own (as
        # the client does when signing out) and the private bus in a group of
        # its own: neither hears it, so the session must end them.
        # The folder's own copy of setsid: every program between the first
        # client and the one started again runs from the folder, as when the
        # client starts itself again, so the session never sees a moment
        # without a client.
        cases = [
            ("the first client runs", 'exec "$(dirname "$0")/lingering" 600\n'),
            ("a client started again runs",
             '( "$(dirname "$0")/setsid" "$(dirname "$0")/lingering" 600 & )\nexit 0\n'),
        ]
        for name, then in cases:
            with self.subTest(name):
                folder = SessionFolder({"LUMO": "/bin/sh", "lingering": "/bin/sleep", "setsid": "/usr/bin/setsid"})
                self.addCleanup(folder.cleanup)
                session = subprocess.Popen([sys.executable, os.path.join(DEMO, "client_session.py"),
                                            "--bus-log", folder.mark("bus.log"), folder.bin, folder.program("LUMO"),
                                            "-c", USES_THE_BUS + then],
                                           env=environment_without_a_bus(folder), process_group=0)
                try:
                    # The bus's services are recorded before the lingering
                    # client starts.
                    self.assertTrue(wait_for(lambda: set(programs_running_from(folder.bin).values()) == {"lingering"}))
                    address, services = bus_of(folder)
                    self.assertEqual(len(services), 2)
                    os.killpg(session.pid, signal.SIGHUP)
                    session.wait(WAIT_BOUND)
                    self.assertEqual(programs_running_from(folder.bin), {})
                    for pid in services:
                        self.assertFalse(runs(pid), "process %d of the session's bus still runs" % pid)
                    self.assertFalse(bus_answers(address), "the session's bus still answers")
                finally:
                    if session.poll() is None:
                        session.kill()
                        session.wait(WAIT_BOUND)


if __name__ == "__main__":
    unittest.main()
