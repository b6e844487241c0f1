#!/usr/bin/env python3
"""Draws the lesson page's animated pictures (loading, spinner, empty course
list, error) with ImageMagick and writes them into the skin folder.

Run from the repository root:  python3 resources/tools/make_lesson_gifs.py
The GIFs are committed; run this again only to change them."""

import math
import os
import subprocess
import tempfile

SKIN = os.path.join("resources", "ui", "skin", "MainForm")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
BLUE = "#3073f4"


def render(name, size, frames, delay):
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for index, draw in enumerate(frames):
            path = os.path.join(work, "%02d.png" % index)
            subprocess.run(["convert", "-size", size, "xc:white", "-font", FONT] + draw + [path], check=True)
            paths.append(path)
        subprocess.run(["convert", "-delay", str(delay), "-loop", "0"] + paths +
                       ["-layers", "Optimize", os.path.join(SKIN, name)], check=True)


def loading():
    frames = []
    for step in range(8):
        draw = []
        for dot in range(3):
            phase = (step - dot * 2) % 8
            radius = 7 if phase < 2 else 5
            colour = BLUE if phase < 2 else "#b7cdfb"
            cx = 146 + dot * 30
            draw += ["-fill", colour, "-draw", "circle %d,30 %d,%d" % (cx, cx + radius, 30)]
        draw += ["-fill", "#8a8f99", "-pointsize", "14", "-gravity", "north", "-annotate", "+0+52", "努力加载中..."]
        frames.append(draw)
    render("MainFormLoading.gif", "352x88", frames, 12)


def spinner():
    frames = []
    for step in range(12):
        # The arc is a row of small discs: ImageMagick fills stroked arcs.
        draw = ["-fill", "none", "-stroke", "#e1e3e4", "-strokewidth", "4", "-draw", "circle 16,16 16,4",
                "-stroke", "none", "-fill", BLUE]
        for i in range(21):
            angle = math.radians(step * 30 + i * 5)
            x, y = 16 + 12 * math.cos(angle), 16 + 12 * math.sin(angle)
            draw += ["-draw", "circle %.2f,%.2f %.2f,%.2f" % (x, y, x + 2, y)]
        frames.append(draw)
    render("xuanzhuan（MianForm）.gif", "32x32", frames, 8)


def none_course():
    frames = []
    for step in range(8):
        lift = round(3 * math.sin(step / 8 * 2 * math.pi))
        y = 40 + lift
        frames.append([
            "-fill", "#eef0f3", "-draw", "ellipse 65,96 42,6 0,360",
            "-fill", "#dfe7fb", "-stroke", "#b7cdfb", "-strokewidth", "2",
            "-draw", "roundrectangle 33,%d 97,%d 6,6" % (y, y + 44),
            "-fill", "white", "-draw", "roundrectangle 41,%d 89,%d 3,3" % (y + 8, y + 36),
            "-stroke", "#b7cdfb", "-draw", "line 48,%d 82,%d" % (y + 16, y + 16),
            "-draw", "line 48,%d 74,%d" % (y + 24, y + 24),
            "-stroke", "none", "-fill", BLUE, "-draw", "circle 92,%d 92,%d" % (y - 2, y - 10),
            "-fill", "white", "-pointsize", "12", "-annotate", "+88+%d" % (y + 2), "?",
        ])
    render("NoneCourse.gif", "130x110", frames, 12)


def error():
    frames = []
    for step in range(6):
        mark = "#f5a623" if step % 3 != 2 else "#f8c46b"
        frames.append([
            "-fill", "#eef0f3", "-draw", "ellipse 64,88 40,5 0,360",
            "-fill", "#dfe7fb", "-draw", "circle 48,46 48,22",
            "-draw", "circle 78,40 78,12", "-draw", "circle 98,54 98,36",
            "-draw", "roundrectangle 28,46 112,76 14,14",
            "-fill", mark, "-draw", "circle 70,56 70,38",
            "-fill", "white", "-draw", "roundrectangle 67,43 73,60 2,2",
            "-draw", "circle 70,66 70,63",
        ])
    render("MianFormError.gif", "129x96", frames, 15)


if __name__ == "__main__":
    loading()
    spinner()
    none_course()
    error()
