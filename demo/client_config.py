#!/usr/bin/python3
"""Writes the demo school's client configuration (school.json's
"clientConfig") into a program folder's clientConfig.ini, keeping every other
line of the file as it stands (other keys, comments, lines outside groups);
the file is written so that only its owner can read it, as it holds the
student's IM password. Pairs after the paths are set too.

  demo/client_config.py write <school.json> <clientConfig.ini> [group/key=value ...]
  demo/client_config.py names-real-school <clientConfig.ini>
      exit 0 when the file sends the client to a school that is not on this
      machine (its api/main host is neither localhost nor 127.0.0.1), 3 when
      it names none; any other status means the check failed."""

import json
import os
import sys

LOCAL_HOSTS = ("localhost", "127.0.0.1")
# Neither 1 (Python's status for an uncaught exception) nor 2 (usage), so
# that a check that failed is never taken for "no real school".
NO_REAL_SCHOOL_EXIT = 3


def read_ini(path):
    """The file as [(group, [(key, raw value line)])], in order."""
    groups = []
    current = None
    if not os.path.exists(path):
        return groups
    # Read as write() reads it: bytes that are not UTF-8 (a comment saved in
    # another encoding) are carried along, not a reason to fail.
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f.read().splitlines():
            stripped = line.strip()
            if stripped.startswith("[") and stripped.endswith("]"):
                current = (stripped[1:-1], [])
                groups.append(current)
            elif "=" in stripped and current is not None and not stripped.startswith(";"):
                key, value = stripped.split("=", 1)
                current[1].append((key.strip(), value.strip()))
    return groups


def unquoted(value):
    if len(value) >= 2 and value[0] == value[-1] == '"':
        return value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    return value


def quoted(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _key_of(line):
    """The key a line of a group sets, or None for a comment or blank line."""
    stripped = line.strip()
    if not stripped or stripped[0] in ";#" or "=" not in stripped:
        return None
    return stripped.split("=", 1)[0].strip()


def _header_of(line):
    stripped = line.strip()
    return stripped[1:-1] if stripped.startswith("[") and stripped.endswith("]") else None


def set_values(text, values):
    """`text` (an INI file) with each "group/key" of `values` set: a key the
    group has is replaced where it stands (a repeat of it is dropped), a new
    one goes after the group's last key, a new group at the end. Every other
    line, comments and lines outside any group too, stays byte for byte."""
    lines = text.splitlines(keepends=True)
    for name, value in values.items():
        group_name, key = name.split("/", 1)
        wanted = "%s=%s" % (key, quoted(value))
        start = next((i + 1 for i, line in enumerate(lines) if _header_of(line) == group_name), None)
        if start is None:
            if lines and not lines[-1].endswith("\n"):
                lines[-1] += "\n"
            if lines and lines[-1].strip():
                lines.append("\n")
            lines += ["[%s]\n" % group_name, wanted + "\n"]
            continue
        end = next((i for i in range(start, len(lines)) if _header_of(lines[i]) is not None), len(lines))
        found = [i for i in range(start, end) if _key_of(lines[i]) == key]
        if found:
            line = lines[found[0]]
            ending = line[len(line.rstrip("\r\n")):] or "\n"
            lines[found[0]] = wanted + ending
            for i in reversed(found[1:]):
                del lines[i]
        else:
            last = max([i for i in range(start, end) if _key_of(lines[i]) is not None], default=start - 1)
            if not lines[last].endswith("\n"):
                lines[last] += "\n"
            lines.insert(last + 1, wanted + "\n")
    return "".join(lines)


def write(school_json, ini_path, extra=None):
    """Sets the school's keys (and `extra`, "group/key" -> value) in
    `ini_path`. The file holds the student's IM password: it is replaced by
    one that only its owner may read or write."""
    with open(school_json, encoding="utf-8") as f:
        values = json.load(f)["clientConfig"]
    values.update(extra or {})
    text = ""
    if os.path.exists(ini_path):
        # Bytes that are not UTF-8 pass through unchanged.
        with open(ini_path, encoding="utf-8", errors="surrogateescape", newline="") as f:
            text = f.read()
    temporary = ini_path + ".tmp"
    if os.path.lexists(temporary):
        os.remove(temporary)
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    os.fchmod(fd, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8", errors="surrogateescape", newline="") as out:
        out.write(set_values(text, values))
    os.replace(temporary, ini_path)


def names_real_school(ini_path):
    for group_name, entries in read_ini(ini_path):
        for key, value in entries:
            if group_name == "api" and key == "main":
                return unquoted(value).rsplit(":", 1)[0] not in LOCAL_HOSTS
    return False


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "write" and all("=" in a for a in sys.argv[4:]):
        write(sys.argv[2], sys.argv[3], dict(a.split("=", 1) for a in sys.argv[4:]))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "names-real-school":
        return 0 if names_real_school(sys.argv[2]) else NO_REAL_SCHOOL_EXIT
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
