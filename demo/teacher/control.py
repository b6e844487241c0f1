"""The bots' command line interface: a UNIX stream socket (mode 600) and,
optionally, the console. One command per line, one answer line each.
"""

import asyncio
import logging
import os
import stat
import sys

log = logging.getLogger("control")

MAX_LINE = 4096


class ControlServer:
    """Hands every line to `dispatch(line) -> answer` (a coroutine)."""

    def __init__(self, path, dispatch):
        self._path = path
        self._dispatch = dispatch
        self._server = None

    async def start(self):
        if os.path.lexists(self._path):
            if not stat.S_ISSOCK(os.lstat(self._path).st_mode):
                raise RuntimeError("%s exists and is no socket" % self._path)
            os.unlink(self._path)  # left behind by a run that did not end cleanly
        # Created private: no moment in which another user could connect.
        previous = os.umask(0o177)
        try:
            self._server = await asyncio.start_unix_server(self._serve, path=self._path, limit=MAX_LINE)
        finally:
            os.umask(previous)
        os.chmod(self._path, 0o600)

    async def stop(self):
        if self._server is not None:
            self._server.close()
            await self._server.wait_closed()
            self._server = None
        if os.path.lexists(self._path):
            os.unlink(self._path)

    async def _serve(self, reader, writer):
        try:
            while True:
                try:
                    line = await reader.readline()
                except (asyncio.LimitOverrunError, ValueError):
                    writer.write(b"error line too long\n")
                    break
                if not line:
                    break
                answer = await self._dispatch(line.decode("utf-8", "replace").strip())
                writer.write(answer.encode("utf-8") + b"\n")
                await writer.drain()
        except ConnectionError:
            pass
        finally:
            writer.close()


async def serve_console(dispatch):
    """The same commands from standard input, answers on standard output."""
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            return
        if line.strip():
            print(await dispatch(line.strip()), flush=True)


async def ask(path, command, timeout=15.0):
    """Sends one command to another bot's control socket; returns its answer line."""
    reader, writer = await asyncio.wait_for(asyncio.open_unix_connection(path), timeout)
    try:
        writer.write(command.encode("utf-8") + b"\n")
        await writer.drain()
        answer = await asyncio.wait_for(reader.readline(), timeout)
        return answer.decode("utf-8", "replace").strip() or "error no answer"
    finally:
        writer.close()
