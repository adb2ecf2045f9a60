#!/usr/bin/env python3
"""The catalogue keeps the glossary's words:
    tests/catalogue/glossary.py docs/glossary.md po/zh_CN.po
For each row of the glossary marked checked, every text whose English holds
one of the row's English words (whole words; an upper-case word as written)
must hold the row's Chinese word in its translation, but for the words a
comment for the translators names after "Stays English:" (an option's values).
Names the texts that do not, and exits 1."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "cmake"))
import catalogue  # noqa: E402


def rows(glossary):
    with open(glossary, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) != 4 or not cells[3].startswith("yes"):
                continue
            chinese = cells[3].partition(":")[2].strip() or cells[0]
            yield chinese, [w.strip() for w in cells[1].split(",")]


def kept(entry):
    words = " ".join(entry.comments).partition("Stays English:")[2].partition(".")[0]
    return {w.strip() for w in words.split(",") if w.strip()}


def main():
    glossary, po = sys.argv[1], sys.argv[2]
    texts = [e for e in catalogue.read_po(po) if e.msgid]
    checked = list(rows(glossary))
    if not checked:
        print(f"{glossary}: no checked row")
        return 1
    faults = []
    for chinese, words in checked:
        for word in words:
            pattern = re.compile(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", 0 if word.isupper() else re.I)
            for e in texts:
                if word in kept(e):
                    continue
                if pattern.search(e.msgid) and chinese not in e.msgstr:
                    faults.append(f"{po}:{e.line}: \"{word}\" is {chinese}, but {e.msgid!r} is {e.msgstr!r}")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
