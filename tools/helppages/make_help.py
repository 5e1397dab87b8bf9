#!/usr/bin/python3
"""Writes the English help pages from the page sources.

Each source file holds pages of the form

    @page file_name.html
    @title Page title
    @see other_page.html another_page.html      (optional)
    <p>Body in XHTML, with [[page.html]] or [[page.html|text]] links.</p>

Every page becomes a complete XHTML document beside one shared style sheet.
The output is checked before it is written: well-formed, every link resolves,
at least 400 characters of text, no placeholder words. The same sources give
the same bytes.

    make_help.py <output folder> <style.css> <source>...
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

START_PAGE = "welcome_to_cantorix_6.html"
MIN_TEXT = 400
PLACEHOLDERS = re.compile(r"\b(lorem|ipsum|todo|tbd|fixme|xxx)\b", re.IGNORECASE)
LINK = re.compile(r"\[\[([^\]|]+)(?:\|([^\]]+))?\]\]")

TEMPLATE = """<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="en" xml:lang="en">
<head>
<meta charset="utf-8"/>
<title>{title} - Cantorix Help</title>
<link rel="stylesheet" href="style.css"/>
</head>
<body>
<nav><a href="{start}">Cantorix Help</a></nav>
<main>
<h1>{title}</h1>
{body}
{see}</main>
<footer><a href="{start}">Back to the start page</a></footer>
</body>
</html>
"""


def fail(message):
    sys.stderr.write("make_help.py: " + message + "\n")
    sys.exit(1)


def read_pages(paths):
    pages = {}
    order = []
    for path in paths:
        current = None
        with open(path, encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                line = line.rstrip("\n")
                if line.startswith("@page "):
                    name = line[6:].strip()
                    if name in pages:
                        fail(f"{path}:{number}: page {name} defined twice")
                    current = {"name": name, "title": "", "see": [], "body": []}
                    pages[name] = current
                    order.append(name)
                elif current is None:
                    if line.strip():
                        fail(f"{path}:{number}: text before the first @page")
                elif line.startswith("@title "):
                    current["title"] = line[7:].strip()
                elif line.startswith("@see "):
                    current["see"] = line[5:].split()
                else:
                    current["body"].append(line)
    return pages, order


def link(pages, target, text, where):
    if target not in pages:
        fail(f"{where}: link to missing page {target}")
    return '<a href="{}">{}</a>'.format(target, text or pages[target]["title"])


def render(pages, name):
    page = pages[name]
    if not page["title"]:
        fail(f"{name}: no @title")
    body = "\n".join(page["body"]).strip()
    body = LINK.sub(lambda m: link(pages, m.group(1), m.group(2), name), body)
    see = ""
    if page["see"]:
        items = "".join("<li>{}</li>".format(link(pages, t, None, name)) for t in page["see"])
        see = '<aside><h2>See also</h2><ul>{}</ul></aside>\n'.format(items)
    return TEMPLATE.format(title=page["title"], body=body, see=see, start=START_PAGE)


def check(name, html, names):
    try:
        root = ET.fromstring(html.split("\n", 1)[1])
    except ET.ParseError as error:
        fail(f"{name}: not well-formed: {error}")
    ns = "{http://www.w3.org/1999/xhtml}"
    main = root.find(f"{ns}body/{ns}main")
    text = " ".join("".join(main.itertext()).split())
    if len(text) < MIN_TEXT:
        fail(f"{name}: only {len(text)} characters of text")
    if PLACEHOLDERS.search(text):
        fail(f"{name}: placeholder text")
    for element in root.iter():
        for attribute in ("href", "src"):
            target = element.get(attribute)
            if target and "://" not in target and target.split("#")[0] not in names:
                fail(f"{name}: {attribute} {target} does not resolve")


def main(argv):
    if len(argv) < 4:
        fail("usage: make_help.py <output folder> <style.css> <source>...")
    out, style, sources = argv[1], argv[2], sorted(argv[3:])
    pages, order = read_pages(sources)
    if START_PAGE not in pages:
        fail("the start page is missing")
    names = set(pages) | {"style.css"}
    rendered = {}
    for name in order:
        rendered[name] = render(pages, name)
        check(name, rendered[name], names)
    os.makedirs(out, exist_ok=True)
    for name in sorted(rendered):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as page:
            page.write(rendered[name])
    with open(style, encoding="utf-8") as source, \
            open(os.path.join(out, "style.css"), "w", encoding="utf-8", newline="\n") as copy:
        copy.write(source.read())


if __name__ == "__main__":
    main(sys.argv)
