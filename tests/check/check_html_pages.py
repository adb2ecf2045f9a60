"""The HTML page of kx4160-check for a healthy card and a faulty card per
step: it parses as HTML5, names the verdict and the board, has one figure
per measured step with the failing values marked in the faulty step's, holds
the --json-file data, and refers to nothing outside itself. The block
arrivals mark each faulty block of the acquisition, and a passing card's
page marks none. And the page of a run whose backend cannot start says
ERROR and why.

  check_html_pages.py HTML_PAGE_PROGRAM KX4160_CHECK WORK_DIR
"""
import json
import os
import re
import subprocess
import sys

import html5lib

PAGE, CHECK, WORK = sys.argv[1:4]
IDENTITY = ["--serial", "KX-7 <&>\"", "--operator", "张工", "--fixture", "bench 3"]
ALL_STEPS = ["digital", "da0", "da1", "isolation", "counter1", "counter2", "noise", "acquisition"]

# name, options, verdict, the step whose figure must mark failing values,
# the plot of a measured series in it that must mark them too
CASES = [
    ("healthy", [], "PASS", None, None),
    ("healthy-en", ["--language", "en"], "PASS", None, None),
    ("digital", ["--sim-fault", "stuck0=01"], "FAIL", "digital", "digital-patterns"),
    ("da0", ["--sim-fault", "da-offset=0:8"], "FAIL", "da0", "da-levels"),
    ("da0-en", ["--sim-fault", "da-offset=0:8", "--language", "en"], "FAIL", "da0", "da-levels"),
    ("isolation", ["--sim-fault", "crosstalk=1:2:0.05"], "FAIL", "isolation", "isolation-channel2"),
    ("counter", ["--counter-clock", "1010000"], "FAIL", "counter1", None),
    ("counter-wiring", ["--sim-wiring", "da0,da1,sine,counter2"], "FAIL", "counter1", "counter-trace"),
    ("noise", ["--sim-noise", "4"], "FAIL", "noise", "histogram-channel1"),
    ("acquisition", ["--sim-fault", "drop-every=3"], "FAIL", "acquisition", "block-arrivals"),
    ("skipped", ["--skip-counter"], "PASS", None, None),
]

# The plots of measured series each step's figure holds whenever it is measured.
SERIES = {"digital": ["digital-patterns"], "da0": ["da-levels"], "da1": ["da-levels"],
          "isolation": ["isolation-channel1", "isolation-channel2"],
          "noise": ["histogram-channel1", "histogram-channel2"], "counter1": ["counter-trace"],
          "counter2": ["counter-trace"], "acquisition": ["block-arrivals"]}

# The faulty blocks of the acquisition one by one: name, options, the marks
# of the block arrivals (kind:block), what the figure's caption names, and
# the marks of the D/A walk's own faulty blocks.
MARKS = [
    ("marks-repeat", ["--sim-fault", "repeat-block=7"], {"repeated:7", "repeated:14"},
     ["block 7 repeated (at 1.4 s)", "block 14 repeated (at 2.8 s)", "block 7 repeated (at 0.14 s)"], {"repeated:7"}),
    ("marks-repeat-zh", ["--sim-fault", "repeat-block=7"], {"repeated:7", "repeated:14"},
     ["第 7 块重复（1.4 秒时）", "第 14 块重复", "D/A 步进的数据块中标出"], {"repeated:7"}),
    # Ended 0.1 s after block 14, so that no lost block is due within the driver's lateness of the end.
    ("marks-drop", ["--sim-fault", "drop-every=3", "--duration", "2.9"], {"lost:3", "lost:6", "lost:9", "lost:12"},
     ["block 3 lost (due by the scan clock at 0.6 s", "block 12 lost"], set()),
    ("marks-querybuf", ["--sim-fault", "querybuf-error=40"], {"querybuf:0"}, ["QueryBuf failed at 0.2 s"],
     {"querybuf:7"}),
    ("marks-empty", ["--sim-fault", "empty-take=5"], {"undelivered:5"}, ["block 5 not delivered (at 1 s)"],
     {"undelivered:5"}),
    ("marks-overrun", ["--sim-fault", "overrun=40"], {"lost:1", "lost:2"},
     ["block 1 lost (overwritten in a lap at 0.2 s)", "block 2 lost"], {"lost:8", "lost:9"}),
    ("marks-several", ["--sim-fault", "repeat-block=7", "--sim-fault", "empty-take=5", "--sim-fault",
                       "querybuf-error=300"], {"undelivered:5", "repeated:7", "repeated:14", "querybuf:7"},
     ["block 5 not delivered", "block 7 repeated", "QueryBuf failed at 1.5 s"], {"undelivered:5", "repeated:7"}),
]

failures = []


def fail(case, text):
    failures.append(f"{case}: {text}")


def parsed(case, text):
    """The document, or None with the HTML5 parse errors named."""
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), strict=False)
    doc = parser.parse(text)
    for pos, code, data in parser.errors:
        fail(case, f"HTML5 parse error {code} {data} at {pos}")
    return doc


NS = "{http://www.w3.org/1999/xhtml}"


def figures(doc):
    out = {}
    for fig in doc.iter(NS + "figure"):
        if "step-figure" in fig.get("class", ""):
            out.setdefault(fig.get("data-step"), []).append(fig)
    return out


def marked(fig):
    return sum(1 for g in fig.iter() if "fail-point" in (g.get("class") or ""))


def series_plots(fig):
    return {d.get("data-series"): d for d in fig.iter(NS + "div") if d.get("data-series")}


def classes(e):
    return (e.get("class") or "").split()


def fault_marks(tree):
    """The kind:block keys of the faulty-block marks, with their tooltips."""
    return [(g.get("data-key"), "".join(g.find("{http://www.w3.org/2000/svg}title").itertext()))
            for g in tree.iter() if "mark" in classes(g)]


def legend_keys(tree):
    return sorted(c for g in tree.iter() if "key" in classes(g) for c in classes(g) if c != "key")


def self_contained(case, text):
    if re.search(r"https?:", text, re.I):
        fail(case, "refers to http")
    for m in re.finditer(r"\b(src|href)\s*=\s*\"([^\"]*)\"", text, re.I):
        if m.group(1).lower() == "src" and not m.group(2).startswith("data:"):
            fail(case, f"src outside data: {m.group(2)}")
        if m.group(1).lower() == "href" and not m.group(2).startswith("#"):
            fail(case, f"link outside the page: {m.group(2)}")
    if re.search(r"<script(?![^>]*type=\"application/json\")", text):
        fail(case, "holds a script")
    if re.search(r"<(link|iframe|img|object|embed)\b", text, re.I):
        fail(case, "holds an element that loads something")


def data_block(case, doc):
    blocks = [s for s in doc.iter(NS + "script") if s.get("type") == "application/json"]
    if len(blocks) != 1:
        fail(case, f"{len(blocks)} JSON data blocks")
        return {}
    return json.loads(blocks[0].text)


# A step's outcome as the Chinese page shows it, before the English word.
CHINESE_OUTCOME = {"PASS": "合格", "FAIL": "不合格", "SKIP": "跳过", "NOT JUDGED": "未判定"}
CJK = re.compile(r"[\u4e00-\u9fff]")


def check_steps_table(case, doc, data, english, faulty):
    """Each step's result in the page's language beside the machine's word,
    and the figure judged named in that language with its key beside it: a
    value of that step, and for the faulty step one outside its limits. The
    figures' gauges name each value the same way, its key in the tip."""
    results = {s["step"]: s for s in data.get("steps", [])}
    table = [t for t in doc.iter(NS + "table") if "steps" in classes(t)]
    rows = table[0].find(NS + "tbody").findall(NS + "tr") if table else []
    if len(rows) != len(results):
        fail(case, f"{len(rows)} rows in the steps table for {len(results)} steps")
    for row in rows:
        cells = row.findall(NS + "td")
        step = "".join(cells[0].itertext())
        word = results.get(step, {}).get("result", "?")
        shown = "".join(cells[1].itertext())
        if shown != (word if english else CHINESE_OUTCOME.get(word, "?") + " " + word):
            fail(case, f"{step}'s result shows {shown!r} for {word}")
        keys = [c for c in cells[2].iter(NS + "code") if "key" in classes(c)]
        if not keys:
            continue
        key = "".join(keys[0].itertext())
        values = {v["name"]: v for v in results[step].get("values", [])}
        name = (cells[2].text or "").strip()
        if key not in values or not name or bool(CJK.search(name)) == english:
            fail(case, f"{step}'s figure judged is {name!r} {key!r}")
        elif step == faulty and values[key]["pass"]:
            fail(case, f"{step}'s figure judged, {key}, is within its limits")
    # A step that failed on a value names it (one that failed on what no
    # value shows, a counter's missing square wave, says why instead).
    off = faulty and any(not v["pass"] for v in results.get(faulty, {}).get("values", []))
    if off and table and not any(
            "key" in classes(c) for row in rows if "".join(row.findall(NS + "td")[0].itertext()) == faulty
            for c in row.iter(NS + "code")):
        fail(case, f"no figure named in the row of {faulty}")
    for fig in figures(doc).values():
        for span in fig[0].iter(NS + "span"):
            if "figure" in classes(span) and bool(CJK.search("".join(span.itertext()))) == english:
                fail(case, f"the gauge of {span.get('title')} is named {''.join(span.itertext())!r}")


def check_page(case, options, verdict, faulty, faulty_series):
    path = os.path.join(WORK, case + ".html")
    run = subprocess.run([PAGE, path] + IDENTITY + options, capture_output=True, text=True)
    if run.returncode != {"PASS": 0, "FAIL": 1}[verdict]:
        fail(case, f"exit {run.returncode}: {run.stderr}")
    text = open(path, encoding="utf-8").read()
    doc = parsed(case, text)
    self_contained(case, text)
    if "@page { size: A4" not in text:
        fail(case, "no A4 page size for print")
    words = [e for e in doc.iter() if e.get("id") == "verdict"]
    if not words or verdict not in "".join(words[0].itertext()):
        fail(case, f"no verdict {verdict}")
    body = "".join(doc.find(NS + "body").itertext())
    for shown in ("KX-7 <&>\"", "张工", "bench 3", "2026-01-02T03:04:05+08:00", "bench-pc", "E000"):
        if shown not in body:
            fail(case, f"the head does not show {shown}")
    data = data_block(case, doc)
    if data.get("verdict") != verdict or data.get("identity", {}).get("serial") != "KX-7 <&>\"":
        fail(case, f"JSON block: {data.get('verdict')} {data.get('identity')}")
    check_steps_table(case, doc, data, "--language" in options, faulty)
    figs = figures(doc)
    measured = [s["step"] for s in data.get("steps", []) if s["result"] not in ("SKIP", "NOT JUDGED") and s["step"] != "lookup"]
    for step in measured:
        if len(figs.get(step, [])) != 1:
            fail(case, f"{len(figs.get(step, []))} figures of step {step}")
    for step in set(figs) - set(measured):
        fail(case, f"a figure of {step}, which measured nothing")
    for step in measured:
        if step in figs and step in SERIES:
            plots = series_plots(figs[step][0])
            for name in SERIES[step]:
                if name not in plots:
                    fail(case, f"no plot {name} in the figure of {step}")
    if faulty:
        if faulty in figs and marked(figs[faulty][0]) == 0:
            fail(case, f"no failing value marked in the figure of {faulty}")
        if faulty_series and faulty in figs:
            plot = series_plots(figs[faulty][0]).get(faulty_series)
            if plot is None or marked(plot) == 0:
                fail(case, f"no failing point marked in the plot {faulty_series} of {faulty}")
    else:
        for step, fig in figs.items():
            if marked(fig[0]):
                fail(case, f"a failing value marked in the figure of {step} of a passing card")
    if verdict == "PASS" and fault_marks(doc):
        fail(case, f"faulty blocks marked on a passing card: {fault_marks(doc)}")
    if case == "healthy" and sorted(measured) != sorted(ALL_STEPS):
        fail(case, f"measured {measured}")
    # With the counters held low, channels 3 and 4 through the walk too.
    if case == "healthy" and "isolation" in figs:
        plots = series_plots(figs["isolation"][0])
        if "isolation-channel3" not in plots or "isolation-channel4" not in plots:
            fail(case, f"isolation draws {sorted(plots)}")
    if case == "skipped" and ("counter1" in figs or "not tested" not in "".join(words[0].itertext()) and "未测试" not in "".join(words[0].itertext())):
        fail(case, "a skipped step is drawn, or the verdict does not name what was not tested")
    lang = doc.get("lang")
    if lang != ("en" if "--language" in options else "zh-CN"):
        fail(case, f"lang {lang}")


def check_marks(case, options, keys, named, walk_keys):
    """The block arrivals mark each faulty block of the acquisition, of its
    kind, with a tooltip naming it, a legend entry a kind, and the caption
    names them; the D/A walk's faulty blocks have a plot of their own."""
    path = os.path.join(WORK, case + ".html")
    language = [] if case.endswith("-zh") else ["--language", "en"]
    subprocess.run([PAGE, path] + IDENTITY + language + options, capture_output=True, text=True)
    doc = parsed(case, open(path, encoding="utf-8").read())
    fig = figures(doc).get("acquisition", [None])[0]
    plot = series_plots(fig).get("block-arrivals") if fig is not None else None
    if plot is None:
        fail(case, "no block arrivals plot")
        return
    marks = fault_marks(plot)
    if sorted(k for k, _ in marks) != sorted(keys):
        fail(case, f"marks {sorted(k for k, _ in marks)}, expected {sorted(keys)}")
    walk = series_plots(fig).get("walk-faults")
    walk_marks = fault_marks(walk) if walk is not None else []
    if sorted(k for k, _ in walk_marks) != sorted(walk_keys):
        fail(case, f"walk marks {sorted(k for k, _ in walk_marks)}, expected {sorted(walk_keys)}")
    if (walk is None) != (not walk_keys):
        fail(case, "a plot of the walk's faulty blocks without any, or none with some")
    if len(fault_marks(doc)) != len(marks) + len(walk_marks):
        fail(case, "faulty blocks marked outside the block arrivals and the walk's plot")
    for key, tip in marks:
        number = key.split(":")[1]
        if key.startswith("querybuf") and "QueryBuf" not in tip or not key.startswith("querybuf") and number not in tip:
            fail(case, f"the mark {key} is titled {tip!r}")
    kinds = sorted({k.split(":")[0] for k in keys})
    if legend_keys(plot) != kinds:
        fail(case, f"legend {legend_keys(plot)}, expected {kinds}")
    caption = "".join(fig.find(NS + "figcaption").itertext())
    for text in named:
        if text not in caption:
            fail(case, f"the caption does not name {text!r}: {caption}")


def check_backend_error():
    """The page of a run with no card to check: ERROR, and why."""
    case = "no-backend"
    path = os.path.join(WORK, case + ".html")
    missing = os.path.join(WORK, "no-such-folder")
    json_file = os.path.join(WORK, case + ".json")
    # A card number of its own: the maker's backend claims the card it looks
    # up, and other tests drive card 1 of the stand-ins at the same time.
    run = subprocess.run([CHECK, "--card", "maker", "--maker-lib-dir", missing, "--card-no", str(4000 + os.getpid() % 20000),
                          "--language", "en", "--html", path, "--json-file", json_file] + IDENTITY,
                         capture_output=True, text=True)
    if run.returncode != 2:
        fail(case, f"exit {run.returncode}")
    if not os.path.exists(path):
        fail(case, "no page written")
        return
    text = open(path, encoding="utf-8").read()
    doc = parsed(case, text)
    self_contained(case, text)
    verdict = [e for e in doc.iter() if e.get("id") == "verdict"]
    body = "".join(doc.find(NS + "body").itertext())
    if not verdict or "ERROR" not in "".join(verdict[0].itertext()) or "could not run" not in body:
        fail(case, "the page does not say ERROR and why")
    data = data_block(case, doc)
    if data.get("error") is None:
        fail(case, "the JSON block has no error")
    # The same data as the JSON file of the same run.
    if os.path.exists(json_file) and data != json.load(open(json_file, encoding="utf-8")):
        fail(case, "the JSON block is not the --json-file report")


def check_unwritable():
    """A page that cannot be written, or whose file another report takes:
    exit 2 before the card is touched, the reason on standard error."""
    case = "unwritable"
    shared = os.path.join(WORK, "shared.out")
    for args, said in ((["--html", WORK], "--html"),
                       (["--html", shared, "--json-file", shared], "name the same file")):
        run = subprocess.run([CHECK, "--language", "en", "--duration", "2"] + args, capture_output=True, text=True)
        if run.returncode != 2 or said not in run.stderr:
            fail(case, f"{args}: exit {run.returncode}: {run.stderr}")
    if os.path.exists(shared):
        fail(case, "a report was written to a file two options name")


os.makedirs(WORK, exist_ok=True)
for name, options, verdict, faulty, faulty_series in CASES:
    check_page(name, options, verdict, faulty, faulty_series)
for name, options, keys, named, walk_keys in MARKS:
    check_marks(name, options, keys, named, walk_keys)
check_backend_error()
check_unwritable()
for f in failures:
    print(f)
total = len(CASES) + len(MARKS) + 2
print(f"{total - len({f.split(':')[0] for f in failures})} passed, {len({f.split(':')[0] for f in failures})} failed")
sys.exit(1 if failures else 0)
