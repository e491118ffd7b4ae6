#!/usr/bin/env python3
"""Makes the installed user guide from the README: one HTML page and the pictures it shows.

usage: readme2html.py README.md OUT_DIR VERSION

Only the Markdown the README uses is understood: headings, paragraphs, lists, tables, code
(indented or fenced), emphasis, links and pictures. The builder's notes before the first
rule and the sections for developers are left out: the guide is for the program's users.
"""
import html
import os
import re
import shutil
import sys

LEFT_OUT = {"Developers", "Sanitizers and fuzzing"}


def anchor(title):
    text = re.sub(r"[^\w\- ]", "", title.lower())
    return text.replace(" ", "-")


def inline(text):
    out = []
    # Code spans first, so that nothing inside them is taken as markup.
    for i, piece in enumerate(re.split(r"(`[^`]*`)", text)):
        if i % 2:
            out.append("<code>" + html.escape(piece[1:-1]) + "</code>")
            continue
        piece = html.escape(piece, quote=False)
        piece = re.sub(r"!\[([^\]]*)\]\(([^)]+)\)",
                      lambda m: '<img src="%s" alt="%s">' % (html.escape(m.group(2)), m.group(1)), piece)
        piece = re.sub(r"\[([^\]]+)\]\(([^)]+)\)",
                      lambda m: '<a href="%s">%s</a>' % (html.escape(m.group(2)), m.group(1)), piece)
        piece = re.sub(r"\*\*([^*]+)\*\*", r"<strong>\1</strong>", piece)
        piece = re.sub(r"(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])", r"<em>\1</em>", piece)
        out.append(piece)
    return "".join(out)


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def convert(lines):
    body, pictures = [], []
    i, n = 0, len(lines)
    para = []

    def flush():
        if para:
            body.append("<p>" + inline(" ".join(para)) + "</p>")
            para.clear()

    while i < n:
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            flush()
            i += 1
        elif stripped.startswith("```"):
            flush()
            j = i + 1
            while j < n and not lines[j].strip().startswith("```"):
                j += 1
            body.append("<pre><code>" + html.escape("\n".join(lines[i + 1:j])) + "</code></pre>")
            i = j + 1
        elif line.startswith("    ") and not para:
            j = i
            block = []
            while j < n and (lines[j].startswith("    ") or not lines[j].strip()):
                block.append(lines[j][4:])
                j += 1
            while block and not block[-1].strip():
                block.pop()
            body.append("<pre><code>" + html.escape("\n".join(block)) + "</code></pre>")
            i = j
        elif stripped.startswith("#"):
            flush()
            level = len(stripped) - len(stripped.lstrip("#"))
            title = stripped[level:].strip()
            body.append('<h%d id="%s">%s</h%d>' % (level, anchor(title), inline(title), level))
            i += 1
        elif stripped.startswith("|") and i + 1 < n and re.match(r"^\s*\|[-:| ]+\|\s*$", lines[i + 1]):
            flush()
            rows = ["<tr>" + "".join("<th>%s</th>" % inline(c) for c in cells(line)) + "</tr>"]
            i += 2
            while i < n and lines[i].strip().startswith("|"):
                rows.append("<tr>" + "".join("<td>%s</td>" % inline(c) for c in cells(lines[i])) + "</tr>")
                i += 1
            body.append("<table>" + "".join(rows) + "</table>")
        elif re.match(r"^(\s*)([-*]|\d+\.) ", line):
            flush()
            i = list_block(lines, i, body)
        elif stripped == "---":
            flush()
            body.append("<hr>")
            i += 1
        else:
            para.append(stripped)
            i += 1
    flush()
    for m in re.finditer(r'<img src="([^"]+)"', "\n".join(body)):
        pictures.append(html.unescape(m.group(1)))
    return body, pictures


def list_block(lines, i, body):
    """A list and the lists nested in it (by indentation); returns the next line's index."""
    first = re.match(r"^(\s*)([-*]|\d+\.) ", lines[i])
    indent = len(first.group(1))
    tag = "ol" if first.group(2)[0].isdigit() else "ul"
    body.append("<%s>" % tag)
    item = None
    n = len(lines)
    while i < n:
        line = lines[i]
        m = re.match(r"^(\s*)([-*]|\d+\.) (.*)$", line)
        if m and len(m.group(1)) == indent:
            if item is not None:
                body.append("<li>" + inline(" ".join(item)) + "</li>")
            item = [m.group(3).strip()]
            i += 1
        elif m and len(m.group(1)) > indent:
            body.append("<li>" + inline(" ".join(item)))
            item = None
            i = list_block(lines, i, body)
            body.append("</li>")
        elif line.strip() and (line.startswith(" " * (indent + 2))) and item is not None:
            item.append(line.strip())
            i += 1
        else:
            break
    if item is not None:
        body.append("<li>" + inline(" ".join(item)) + "</li>")
    body.append("</%s>" % tag)
    return i


def user_sections(text):
    lines = text.splitlines()
    if "---" in [l.strip() for l in lines]:
        lines = lines[[l.strip() for l in lines].index("---") + 1:]
    kept, skipping = [], False
    for line in lines:
        if line.startswith("## "):
            skipping = line[3:].strip() in LEFT_OUT
        if not skipping:
            kept.append(line)
    return kept


STYLE = """body { font-family: sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; }
code { font-family: monospace; }
table { border-collapse: collapse; } td, th { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; }
img { max-width: 100%; }"""


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    readme, out_dir, version = sys.argv[1:]
    with open(readme, encoding="utf-8") as f:
        body, pictures = convert(user_sections(f.read()))
    os.makedirs(out_dir, exist_ok=True)
    page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Quorvane %s user guide</title>\n<style>\n%s\n</style>\n</head>\n<body>\n"
            "<h1>Quorvane %s user guide</h1>\n%s\n</body>\n</html>\n"
            % (version, STYLE, version, "\n".join(body)))
    # The README's own title would repeat the page's.
    page = page.replace('<h1 id="quorvane">Quorvane</h1>\n', "")
    for picture in pictures:
        if "://" in picture:
            continue
        source = os.path.join(os.path.dirname(os.path.abspath(readme)), picture)
        target = os.path.join(out_dir, picture)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
    with open(os.path.join(out_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
