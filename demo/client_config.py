#!/usr/bin/python3
"""Writes the demo school's client configuration (school.json's
"clientConfig") into a program folder's clientConfig.ini, keeping every other
key the file already has.

  demo/client_config.py write <school.json> <clientConfig.ini>
  demo/client_config.py names-real-school <clientConfig.ini>
      exit 0 when the file sends the client to a school that is not on this
      machine (its api/main host is neither localhost nor 127.0.0.1)."""

import json
import os
import sys

LOCAL_HOSTS = ("localhost", "127.0.0.1")


def read_ini(path):
    """The file as [(group, [(key, raw value line)])], in order."""
    groups = []
    current = None
    if not os.path.exists(path):
        return groups
    with open(path, encoding="utf-8") as f:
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


def write(school_json, ini_path):
    with open(school_json, encoding="utf-8") as f:
        wanted = json.load(f)["clientConfig"]
    groups = read_ini(ini_path)
    for name, value in wanted.items():
        group_name, key = name.split("/", 1)
        group = next((g for g in groups if g[0] == group_name), None)
        if group is None:
            group = (group_name, [])
            groups.append(group)
        entries = group[1]
        entries[:] = [(k, v) for k, v in entries if k != key] + [(key, quoted(value))]
    lines = []
    for group_name, entries in groups:
        lines.append("[%s]" % group_name)
        lines.extend("%s=%s" % entry for entry in entries)
        lines.append("")
    temporary = ini_path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(temporary, ini_path)


def names_real_school(ini_path):
    for group_name, entries in read_ini(ini_path):
        for key, value in entries:
            if group_name == "api" and key == "main":
                return unquoted(value).rsplit(":", 1)[0] not in LOCAL_HOSTS
    return False


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "names-real-school":
        return 0 if names_real_school(sys.argv[2]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
