#!/usr/bin/python3
"""How scripts/run.sh waits for the client (demo/client_session.py): a client
that starts itself again, detached, and quits (as signing out does) is waited
for until the new one ends too; a detached program of another folder that it
left running is not."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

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


if __name__ == "__main__":
    unittest.main()
