"""The HTML page of a healthy and of a failing card (this one in Chinese and
in English) as headless Chromium renders it: the screenshot is not blank and
shows the verdict's colour, and the printed PDF has A4 pages, as many as the
layout gives (figures are not cut across pages, so a page or two more than
the text alone needs). And a figure of a faulty card's page on its own, with
the page's style: the block arrivals with each faulty block marked, the
isolation series with the failing levels marked.

  render_html_pages.py HTML_PAGE_PROGRAM WORK_DIR [SCREENSHOT_DIR]

With SCREENSHOT_DIR the screenshots are kept there (docs/).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

PAGE, WORK = sys.argv[1:3]
KEEP = sys.argv[3] if len(sys.argv) > 3 else None
CHROMIUM = shutil.which("chromium")
IDENTITY = ["--serial", "KX-000123", "--operator", "张工", "--fixture", "bench 3"]

# name, options, the verdict box's colour
CASES = [
    ("healthy", [], (0x1B, 0x7A, 0x2E)),
    ("failing", ["--sim-fault", "da-offset=0:8", "--sim-noise", "4"], (0xB3, 0x14, 0x1B)),
    ("failing-en", ["--sim-fault", "da-offset=0:8", "--sim-noise", "4", "--language", "en"], (0xB3, 0x14, 0x1B)),
]

# A figure of a page alone: name, options, the figure's id, the window's
# height, a colour its marks are drawn in.
EXCERPTS = [
    ("acquisition-marks-en", ["--sim-fault", "drop-every=4", "--sim-fault", "repeat-block=7", "--sim-fault",
                              "empty-take=5", "--sim-fault", "querybuf-error=300", "--language", "en"],
     "figure-acquisition", 1120, (0xD2, 0x6A, 0x00)),
    ("isolation-en", ["--sim-fault", "crosstalk=1:2:0.05", "--language", "en"], "figure-isolation", 620,
     (0xB3, 0x14, 0x1B)),
]

failures = []


def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def chromium(case, *args):
    profile = os.path.join(WORK, "profile-" + case)
    run = subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                          "--no-first-run", "--user-data-dir=" + profile] + list(args),
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        failures.append(f"{case}: chromium exit {run.returncode}: {run.stderr[-500:]}")


def check(case, options, colour):
    page = os.path.join(WORK, case + ".html")
    subprocess.run([PAGE, page] + IDENTITY + options, check=False)
    url = "file://" + os.path.abspath(page)
    shot = os.path.join(WORK, case + ".png")
    pdf = os.path.join(WORK, case + ".pdf")
    chromium(case, "--window-size=900,1300", "--screenshot=" + shot, url)
    chromium(case, "--no-pdf-header-footer", "--print-to-pdf=" + pdf, url)
    if not os.path.exists(shot) or not os.path.exists(pdf):
        failures.append(f"{case}: no screenshot or no PDF")
        return
    width, height, rows = png_pixels(shot)
    colours = {}
    for row in rows[::4]:
        for px in row[::4]:
            colours[px] = colours.get(px, 0) + 1
    if len(colours) < 8:
        failures.append(f"{case}: the screenshot is blank ({len(colours)} colours)")
    if colours.get(colour, 0) < 100:
        failures.append(f"{case}: the screenshot does not show the verdict's colour {colour}")
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "99", pdf], capture_output=True, text=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    sizes = re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    if len(sizes) != pages or any(abs(float(w) - 595.3) > 1.5 or abs(float(h) - 841.9) > 1.5 for w, h in sizes):
        failures.append(f"{case}: pages not A4 portrait: {sizes}")
    # Eight measured steps, a figure each, the D/A walk's two the tallest:
    # the head and steps on the first page, then the figures.
    if not 3 <= pages <= 10:
        failures.append(f"{case}: {pages} pages")
    if KEEP:
        shutil.copy(shot, os.path.join(KEEP, "check-report-" + case + ".png"))
    print(f"{case}: screenshot {width}x{height}, {len(colours)} colours; PDF {pages} A4 pages")


def excerpt(case, options, figure, height, colour):
    page = os.path.join(WORK, case + "-page.html")
    subprocess.run([PAGE, page] + IDENTITY + options, check=False)
    text = open(page, encoding="utf-8").read()
    start = text.find('<figure class="step-figure', text.find(f'id="{figure}"') - 200)
    end = text.find("</figure>", start)
    if start < 0 or end < 0 or f'id="{figure}"' not in text[start:end]:
        failures.append(f"{case}: no {figure} in the page")
        return
    alone = os.path.join(WORK, case + ".html")
    with open(alone, "w", encoding="utf-8") as out:
        out.write(text[:text.find("<body")] + "<body>" + text[start:end + len("</figure>")] + "</body></html>")
    shot = os.path.join(WORK, case + ".png")
    chromium(case, f"--window-size=760,{height}", "--screenshot=" + shot, "file://" + os.path.abspath(alone))
    if not os.path.exists(shot):
        failures.append(f"{case}: no screenshot")
        return
    width, rows_drawn, rows = png_pixels(shot)
    drawn = sum(1 for row in rows for px in row if px == colour)
    if drawn < 10:
        failures.append(f"{case}: the marks' colour {colour} is not drawn ({drawn} pixels)")
    # The figure ends inside the window: its last rows are blank page.
    if len(set(rows[-1])) > 1:
        failures.append(f"{case}: the figure runs past the window's {height} rows")
    if KEEP:
        shutil.copy(shot, os.path.join(KEEP, "check-report-" + case + ".png"))
    print(f"{case}: screenshot {width}x{rows_drawn}, {drawn} pixels of its marks' colour")


os.makedirs(WORK, exist_ok=True)
if not CHROMIUM:
    print("no chromium: install it (scripts/deps.sh)")
    sys.exit(1)
for name, options, colour in CASES:
    check(name, options, colour)
for name, options, figure, height, colour in EXCERPTS:
    excerpt(name, options, figure, height, colour)
for f in failures:
    print(f)
failed = len({f.split(":")[0] for f in failures})
print(f"{len(CASES) + len(EXCERPTS) - failed} passed, {failed} failed")
sys.exit(1 if failures else 0)
