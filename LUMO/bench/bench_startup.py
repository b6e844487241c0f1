#!/usr/bin/env python3
"""Starts the Release LUMO under Xvfb N times and prints, for each start, the
time from process start to the login window being viewable on the X screen
and the program's resident memory at that moment, then the median and the
worst. Goal on the development machine: <= 300 ms and <= 60 MB.

    LUMO/bench/bench_startup.py [runs] [program folder]

The program folder defaults to build-release/bin (LUMO/bench/bench_startup.sh
builds it). Each run starts its own LUMO and ends it by its process id.
"""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2


class Screen:
    """A connection to the X screen, asking whether a big window is viewable."""

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def login_window_viewable(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return False
        try:
            for i in range(count.value):
                attributes = XWindowAttributes()
                if (self.x.XGetWindowAttributes(self.dpy, children[i], ctypes.byref(attributes))
                        and attributes.map_state == IS_VIEWABLE and attributes.width >= 200
                        and attributes.height >= 200):
                    return True
            return False
        finally:
            if children:
                self.x.XFree(children)


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def start_xvfb():
    for number in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            display = ":%d" % number
            for _ in range(200):
                if os.path.exists("/tmp/.X11-unix/X%d" % number):
                    return server, display
                time.sleep(0.01)
            server.kill()
    raise RuntimeError("no free X display")


def one_run(program, folder, display, screen):
    environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    started = time.monotonic()
    client = subprocess.Popen([program], cwd=folder, env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - started < 20:
            if screen.login_window_viewable():
                shown_ms = (time.monotonic() - started) * 1000.0
                return shown_ms, resident_mb(client.pid)
            if client.poll() is not None:
                raise RuntimeError("LUMO ended with %d before its window showed" % client.returncode)
            time.sleep(0.002)
        raise RuntimeError("no login window within 20 s")
    finally:
        client.terminate()
        try:
            client.wait(5)
        except subprocess.TimeoutExpired:
            client.kill()
            client.wait()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build-release", "bin")
    program = os.path.join(folder, "LUMO")
    if not os.access(program, os.X_OK):
        sys.exit("bench_startup: no program at " + program)
    server, display = start_xvfb()
    try:
        screen = Screen(display)
        times, memory = [], []
        for run in range(1, runs + 1):
            shown_ms, rss = one_run(program, folder, display, screen)
            times.append(shown_ms)
            memory.append(rss)
            print("run %2d: login window after %6.1f ms, resident %5.1f MB" % (run, shown_ms, rss))
        print("median: %.1f ms, %.1f MB; worst: %.1f ms, %.1f MB (goal <= 300 ms, <= 60 MB)"
              % (statistics.median(times), statistics.median(memory), max(times), max(memory)))
        with open("/proc/loadavg") as load:
            print("load average: " + " ".join(load.read().split()[:3]))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
