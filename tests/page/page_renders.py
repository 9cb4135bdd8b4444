#!/usr/bin/env python3
"""page_renders.py BUILD_FOLDER WAD_FOLDER...: the HTML page of every WAD in the folders renders
in headless Chromium: its screenshot is not blank. Skipped (status 77) without Chromium."""

import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77
BUILD = sys.argv[1]
CENSARA = os.path.join(BUILD, "censara")
chromium = shutil.which("chromium") or shutil.which("chromium-browser")
if chromium is None:
    print("page renders: skipped, no chromium")
    sys.exit(SKIP)


def pixels(png):
    """The rows of an 8-bit RGB or RGBA PNG as lists of pixel tuples."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "no PNG"
    at, data, width, height, channels = 8, b"", 0, 0, 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"PNG depth {depth}, colour type {colour}"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def render(wad):
    """None when the page of the WAD renders, or what went wrong."""
    with tempfile.TemporaryDirectory() as work:
        page = os.path.join(work, "page.html")
        with open(page, "wb") as out:
            done = subprocess.run([CENSARA, "--html", wad], stdout=out, stderr=subprocess.PIPE,
                                  timeout=60)
        if done.returncode != 0:
            return f"censara status {done.returncode}: {done.stderr.decode()}"
        shot = os.path.join(work, "page.png")
        command = [chromium, "--headless", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--hide-scrollbars", f"--user-data-dir={work}/profile",
                   f"--screenshot={shot}", "--window-size=900,700", "file://" + page]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium refuses root without it
        subprocess.run(command, capture_output=True, timeout=120)
        if not os.path.exists(shot):
            return "no screenshot"
        with open(shot, "rb") as file:
            rows = pixels(file.read())
        background = rows[0][0]
        total = sum(len(row) for row in rows)
        drawn = sum(1 for row in rows for pixel in row if pixel != background)
        colours = {pixel for row in rows[::7] for pixel in row[::7]}
        if drawn < total // 200 or len(colours) < 4:
            return f"blank: {drawn} of {total} pixels drawn, {len(colours)} colours"
        return None


wads = sorted(os.path.join(folder, name) for folder in sys.argv[2:]
              for name in os.listdir(folder) if name.lower().endswith(".wad"))
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    outcomes = list(pool.map(render, wads))
failed = [(wad, why) for wad, why in zip(wads, outcomes) if why]
for wad, why in failed:
    print(f"FAIL: {wad}: {why}")
if failed or not wads:
    sys.exit(1)
print(f"page renders: {len(wads)} pages rendered")
