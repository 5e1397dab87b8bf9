#!/usr/bin/python3
"""Writes English_US.lan from the English text table.

The language file goes to <share>/Language/English_US.lan; the English help
pages live in the folder <share>/Language/English_US/ beside it, which the
help-page generator fills. Keep both names as they are: the program finds the
help folder by the language file's name.

Usage: make_english.py <table.tsv> <output.lan>
"""

import sys

HEADER = "; Cantorix language file: English (US). Generated from tools/english/english_us.tsv.\n"
FORMATS = {"s", "d", "f", "u", "x", "e", "g", "n"}


def read_table(path):
    rows = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 4:
                sys.exit(f"{path}:{number}: expected 4 columns, found {len(cells)}")
            key, signature, text, _note = cells
            if not key.isdigit():
                sys.exit(f"{path}:{number}: bad id {key!r}")
            if signature not in ("", "j") and not set(signature.split(",")) <= FORMATS:
                sys.exit(f"{path}:{number}: bad format signature {signature!r}")
            if "\r" in text or "\n" in text:
                sys.exit(f"{path}:{number}: a text holds a line end")
            if int(key) in rows:
                sys.exit(f"{path}:{number}: id {key} appears twice")
            rows[int(key)] = text
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = read_table(sys.argv[1])
    body = HEADER + "".join(f"{key}={rows[key]}\n" for key in sorted(rows))
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        out.write(body)


if __name__ == "__main__":
    main()
