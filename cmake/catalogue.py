#!/usr/bin/env python3
"""Turns the translators' .po files into a C++ table of the program's texts:
    catalogue.py --output TABLE.cpp --namespace NS [--marked POT] LANGUAGE.po...
and extracts the texts the sources mark, for the build, scripts/check-catalogue
and scripts/po-update alike:
    catalogue.py --extract POT ROOT FILES_FROM [XGETTEXT]

Each .po file is one language, named by its file (zh_CN.po is "zh_CN"); its
msgid is a text's English, its msgstr the text in that language. The table
is sorted by the English's bytes, so that the program finds a text by a
binary search with strcmp. A catalogue that would show a person an English
line, or a wrong value, stops the build instead:
  - a text marked in the sources (--marked, the .pot xgettext made of them)
    that a language does not have;
  - an empty or fuzzy translation;
  - a translation whose {name} places are not the English's.
"""
import argparse
import os
import re
import sys

PLACE = re.compile(r"\{\{|\}\}|\{([A-Za-z_][A-Za-z0-9_]*)\}")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


class Entry:
    def __init__(self, line):
        self.line = line
        self.msgid = None
        self.msgstr = None
        self.fuzzy = False
        self.context = None
        self.comments = []  # the sources' comments for the translators (#.)


def unquote(text, where):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise SystemExit(f"{where}: not a quoted string: {text}")
    out, i, body = [], 0, text[1:-1]
    while i < len(body):
        c = body[i]
        if c == "\\":
            i += 1
            e = body[i]
            if e in ESCAPES:
                out.append(ESCAPES[e])
            elif e in "01234567":
                digits = re.match(r"[0-7]{1,3}", body[i:]).group(0)
                out.append(chr(int(digits, 8)))
                i += len(digits) - 1
            else:
                raise SystemExit(f"{where}: unknown escape \\{e}")
        else:
            out.append(c)
        i += 1
    return "".join(out)


def read_po(path):
    entries, entry, field, fuzzy, comments = [], None, None, False, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            where = f"{path}:{number}"
            if not line:
                field = None
                continue
            if line.startswith("#"):
                if line.startswith("#,") and "fuzzy" in line:
                    fuzzy = True
                if line.startswith("#."):
                    comments.append(line[2:].strip())
                continue
            keyword, _, rest = line.partition(" ")
            if keyword in ("msgctxt", "msgid"):
                # An entry starts at its context, or at its msgid when it has none.
                if keyword == "msgctxt" or entry is None or entry.context is None or entry.msgid is not None:
                    entry = Entry(number)
                    entry.fuzzy, fuzzy = fuzzy, False
                    entry.comments, comments = comments, []
                    entries.append(entry)
                field = "context" if keyword == "msgctxt" else "msgid"
                setattr(entry, field, unquote(rest, where))
            elif keyword == "msgstr" and entry is not None:
                field = "msgstr"
                entry.msgstr = unquote(rest, where)
            elif line.startswith('"') and field:
                setattr(entry, field, getattr(entry, field) + unquote(line, where))
            else:
                raise SystemExit(f"{where}: cannot read: {line}")
    return entries


def places(text):
    return sorted(m.group(1) for m in PLACE.finditer(text) if m.group(1))


def cpp_literal(text):
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append(f'\\{ord(c):03o}')
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def flag_places(pot):
    """Marks each text of the .pot with {name} places as python-brace-format,
    the flag by which msgfmt --check checks a translation's places: xgettext
    gives that flag only to Python's sources, not to C++'s."""
    with open(pot, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    out = []
    for block in blocks:
        lines = block.split("\n")
        msgid, state = "", None
        for l in lines:
            keyword, _, rest = l.partition(" ")
            if keyword in ("msgid", "msgstr", "msgctxt", "msgid_plural"):
                state = keyword
                if keyword == "msgid":
                    msgid += unquote(rest, pot)
            elif l.startswith('"') and state == "msgid":
                msgid += unquote(l, pot)
        if places(msgid):
            flagged = [i for i, l in enumerate(lines) if l.startswith("#,")]
            if flagged:
                lines[flagged[0]] += ", python-brace-format"
            else:
                at = next(i for i, l in enumerate(lines) if l.startswith("msgid ") or l.startswith("msgctxt "))
                lines.insert(at, "#, python-brace-format")
        out.append("\n".join(lines))
    with open(pot, "w", encoding="utf-8") as f:
        f.write("\n\n".join(out))


# How the marked texts are found: KX_TEXT("..."), never printf's format though
# a text may hold a "%"; a comment "TRANSLATORS: ..." above one reaches the .po.
XGETTEXT_OPTIONS = ["-C", "--from-code=UTF-8", "--keyword=KX_TEXT", "--flag=KX_TEXT:1:no-c-format",
                    "--add-comments=TRANSLATORS:", "--sort-by-file", "--no-wrap"]


def extract(pot, root, files_from, xgettext="xgettext"):
    """The .pot of the texts marked in the sources listed (relative to root),
    each with {name} places flagged python-brace-format."""
    import subprocess
    subprocess.run([xgettext, *XGETTEXT_OPTIONS, f"--files-from={os.path.abspath(files_from)}",
                    f"--output={os.path.abspath(pot)}"], cwd=root, check=True)
    if not os.path.exists(pot):  # xgettext writes nothing when it finds no text
        open(pot, "w").close()
    flag_places(pot)


def main():
    if sys.argv[1:2] == ["--extract"]:
        # --extract POT ROOT FILES_FROM [XGETTEXT]
        extract(*sys.argv[2:])
        return 0
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--namespace", required=True, help="the C++ namespace of the table kCatalogues")
    parser.add_argument("--marked", help="the .pot of the texts the sources mark")
    parser.add_argument("po", nargs="+")
    args = parser.parse_args()

    marked = None
    if args.marked:
        marked = {e.msgid for e in read_po(args.marked) if e.msgid}

    faults, languages = [], []
    for path in args.po:
        name = os.path.splitext(os.path.basename(path))[0]
        table = {}
        for e in read_po(path):
            if not e.msgid:
                continue  # the header
            where = f"{path}:{e.line}"
            if e.context is not None:
                faults.append(f"{where}: a context (msgctxt) is not used by this program's catalogue")
            if e.fuzzy:
                faults.append(f"{where}: fuzzy translation of {e.msgid!r}")
            if not e.msgstr:
                faults.append(f"{where}: no {name} translation of {e.msgid!r}")
            elif places(e.msgid) != places(e.msgstr):
                faults.append(f"{where}: the places of {e.msgstr!r} are not those of {e.msgid!r}")
            table[e.msgid] = e.msgstr
        if marked is not None:
            for english in sorted(marked - table.keys()):
                faults.append(f"{path}: no {name} translation of the marked text {english!r}")
        languages.append((name, table))
    if faults:
        sys.stderr.write("".join(f + "\n" for f in faults))
        return 1

    out = ["// Made by cmake/catalogue.py from " + ", ".join(os.path.basename(p) for p in args.po) + "; do not edit.",
           '#include "common/Catalogue.h"', "", f"namespace {args.namespace} {{", "",
           "extern const ::kx::Catalogues kCatalogues;", "", "namespace {", ""]
    def symbol(name):
        return "k_" + re.sub(r"[^A-Za-z0-9]", "_", name)

    for name, table in languages:
        out.append(f"constexpr ::kx::Translation {symbol(name)}[] = {{")
        for english in sorted(table, key=lambda s: s.encode("utf-8")):
            out.append(f"    {{{cpp_literal(english)}, {cpp_literal(table[english])}}},")
        out.append("};")
        out.append("")
    out.append("constexpr ::kx::Catalogue kTable[] = {")
    for name, table in languages:
        out.append(f'    {{"{name}", {symbol(name)}, {len(table)}}},')
    out += ["};", "", "} // namespace", "",
            "const ::kx::Catalogues kCatalogues{kTable, sizeof kTable / sizeof kTable[0]};", "",
            f"}} // namespace {args.namespace}", ""]
    text = "\n".join(out)
    try:
        with open(args.output, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except FileNotFoundError:
        pass
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
