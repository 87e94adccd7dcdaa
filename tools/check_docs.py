#!/usr/bin/env python3
"""Keeps the documentation honest. Two checks, each printing one line per fault
(FILE:LINE: what is wrong) and exiting with 1 when it found any:

  check_docs.py links [ROOT]      every relative link in the repository's Markdown files leads to
                                  a file or folder that exists, and a #anchor to a heading there
                                  (GitHub's slugs)
  check_docs.py reference [ROOT]  docs/reference.md has one entry for every function the public
                                  headers declare and none for a function they do not; its error
                                  table gives every error number with the message of the one table
                                  in RYXQ7/src/core/ryx_error.cpp

ROOT is the repository (default: the folder above this script's). Exit status 2: a file the
check needs could not be read or parsed. Only the Python 3 standard library is used.

The reference's format, which the check reads:
  - a function entry is a table row whose first cell holds a code span starting with the
    function's name and an opening parenthesis: | `ryx_new_image(ryx, width, height)` | ... |
    (one row may hold two: `ryx_set_window_pos(...)` / `ryx_get_window_pos(...)`);
  - an error row is a table row whose first cell is the enumerator in a code span and its number,
    and whose second cell is the message in double quotes: | `RYX_EDIM` 6 | "message" | ... |
"""

import os
import re
import subprocess
import sys
import urllib.parse

HEADERS = ["RYXQ7/include/RYXQ7/RYXQ7.h", "RYXQ7/include/RYXQ7/RYXQ7_Input.h"]
ERROR_TABLE = "RYXQ7/src/core/ryx_error.cpp"
REFERENCE = "docs/reference.md"
ERROR_ENUM = "ryx_errno_t"

# Folders that hold no documentation of ours when the tree is walked rather than asked of git.
SKIPPED_DIRS = {"node_modules"}


class Unreadable(Exception):
    """A file a check needs is missing or not in the shape the check expects."""


def read(root, rel):
    try:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise Unreadable("%s: cannot read: %s" % (rel, e.strerror))


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


# --- Markdown ----------------------------------------------------------------------------------

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")


def prose_lines(text):
    """(line number, line) for every line outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        match = FENCE.match(line)
        if fence:
            if match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence):
                fence = None
            continue
        if match:
            fence = match.group(1)
            continue
        yield number, line


def blank_code_spans(line):
    """The line with every code span's content replaced by spaces (its backticks kept), so that
    neither a link nor a table bar inside one counts."""
    out = []
    i = 0
    while i < len(line):
        if line[i] != "`":
            out.append(line[i])
            i += 1
            continue
        run = len(line[i:]) - len(line[i:].lstrip("`"))
        ticks = line[i : i + run]
        end = line.find(ticks, i + run)
        while end != -1 and end + run < len(line) and line[end + run] == "`":
            end = line.find(ticks, end + run + 1)
        if end == -1:
            out.append(ticks)
            i += run
            continue
        out.append(ticks + " " * (end - i - run) + ticks)
        i = end + run
    return "".join(out)


def table_cells(line):
    """The cells of a table row, code spans intact; None for a line that is not a row."""
    stripped = line.strip()
    if not stripped.startswith("|"):
        return None
    blanked = blank_code_spans(stripped)
    cells = []
    start = 1
    for i in range(1, len(blanked)):
        if blanked[i] == "|" and blanked[i - 1] != "\\":
            cells.append(stripped[start:i].strip())
            start = i + 1
    if start < len(stripped):
        cells.append(stripped[start:].strip())
    return cells


ATX = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
HTML_ANCHOR = re.compile(r"""<a\s[^>]*\b(?:name|id)\s*=\s*["']([^"']+)["']""", re.I)
INLINE_LINK = re.compile(r"\[([^\]]*)\]\(([^)]*)\)")


def slug(heading):
    """GitHub's anchor for a heading: its text lower-cased, every character but letters, digits,
    '_', '-' and spaces dropped, spaces turned into '-'."""
    text = INLINE_LINK.sub(lambda m: m.group(1), heading)  # a link in a heading shows its text
    text = re.sub(r"<[^>]+>", "", text)
    text = text.lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(text):
    """Every anchor a Markdown file offers: its headings' slugs, a repeated one numbered as
    GitHub numbers it (-1, -2, ...), and the names of HTML anchors."""
    found = set()
    seen = {}
    previous = ""
    for _, line in prose_lines(text):
        heading = None
        match = ATX.match(line)
        if match:
            heading = match.group(2)
        elif SETEXT.match(line) and previous.strip() and not previous.lstrip().startswith("|"):
            heading = previous.strip()
        if heading is not None:
            base = slug(heading)
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else "%s-%d" % (base, count))
        found.update(HTML_ANCHOR.findall(blank_code_spans(line)))
        previous = line
    return found


LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>]*>|[^)\s]*)(?:\s+\"[^\"]*\")?\s*\)")
DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def links(text):
    """(line number, target) of every inline link, image and link definition outside code."""
    for number, line in prose_lines(text):
        line = blank_code_spans(line)
        for match in LINK.finditer(line):
            yield number, match.group(1).strip("<>")
        match = DEFINITION.match(line)
        if match:
            yield number, match.group(1).strip("<>")


def markdown_files(root):
    """The repository's Markdown files, as git lists them; without git (an unpacked archive, a test's
    fixture tree), every .md file under ROOT outside hidden and build folders."""
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(root):
            # Tracked files and new ones not yet added, but nothing .gitignore leaves out.
            listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                                     "--exclude-standard", "--", "*.md"],
                                    capture_output=True, text=True, check=True).stdout
            # A tracked file deleted from the work tree is listed too: skip it.
            return sorted(f for f in listed.split("\0")
                          if f and os.path.isfile(os.path.join(root, f)))
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")
                   and d not in SKIPPED_DIRS]
        for name in files:
            if name.endswith(".md"):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(f.replace(os.sep, "/") for f in found)


def check_links(root):
    faults = []
    anchor_cache = {}

    def anchors_of(rel):
        if rel not in anchor_cache:
            anchor_cache[rel] = anchors(read(root, rel))
        return anchor_cache[rel]

    real_root = os.path.realpath(root)
    for rel in markdown_files(root):
        text = read(root, rel)
        for number, target in links(text):
            if not target or SCHEME.match(target) or target.startswith("//"):
                continue  # a web address: not this check's business
            path, _, anchor = target.partition("#")
            path = urllib.parse.unquote(path)
            anchor = urllib.parse.unquote(anchor)
            where = "%s:%d: %s" % (rel, number, target)
            if path:
                base = root if path.startswith("/") else os.path.join(root, os.path.dirname(rel))
                full = os.path.normpath(os.path.join(base, path.lstrip("/")))
                if os.path.commonpath([os.path.realpath(full), real_root]) != real_root:
                    faults.append("%s: leads out of the repository" % where)
                    continue
                if not os.path.exists(full):
                    faults.append("%s: no such file or folder" % where)
                    continue
                target_rel = os.path.relpath(full, root).replace(os.sep, "/")
            else:
                target_rel = rel
            if anchor and target_rel.endswith(".md") and os.path.isfile(os.path.join(root, target_rel)):
                if anchor not in anchors_of(target_rel):
                    faults.append("%s: no heading '#%s' in %s" % (where, anchor, target_rel))
    return faults


# --- C sources ---------------------------------------------------------------------------------

def strip_c(text):
    """Comments and preprocessor lines blanked out, string and character literals kept whole
    (a "//" inside one is not a comment), every newline kept, so that offsets still give line
    numbers."""
    out = []
    i = 0
    n = len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            end = i
            while end < n and (text[end] != "\n" or text[end - 1] == "\\"):
                end += 1
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c in "\"'":
            end = i + 1
            while end < n and text[end] != c and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, n)
            out.append(text[i:end])
            at_line_start = False
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end == -1 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end == -1 else end
            out.append(" " * (end - i))
            i = end
        else:
            out.append(c)
            i += 1
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
    return "".join(out)


DECLARATION = re.compile(r"^(?:[A-Za-z_]\w*[\s*]+)+([A-Za-z_]\w*)\s*\(")


def declared_functions(root):
    """{name: (header, line)} of every function the public headers declare."""
    functions = {}
    for header in HEADERS:
        if header != HEADERS[0] and not os.path.exists(os.path.join(root, header)):
            continue
        code = strip_c(read(root, header))
        # Statements at file scope: struct and enum bodies removed innermost first, keeping their
        # newlines, and the extern "C" block's braces dropped.
        code = re.sub(r'extern\s+"C"\s*\{', lambda m: " " * len(m.group(0)), code)
        previous = None
        while previous != code:
            previous = code
            code = re.sub(r"\{[^{}]*\}", lambda m: re.sub(r"[^\n]", " ", m.group(0)), code)
        code = code.replace("}", " ")
        start = 0
        for end in [m.start() for m in re.finditer(";", code)]:
            statement = code[start:end]
            offset = start + len(statement) - len(statement.lstrip())
            start = end + 1
            statement = " ".join(statement.split())
            if statement.startswith("typedef") or "(" not in statement:
                continue
            match = DECLARATION.match(statement)
            if match and match.group(1) not in ("if", "while", "return"):
                functions.setdefault(match.group(1), (header, line_of(code, offset)))
    if not functions:
        raise Unreadable("%s: no function declarations found" % HEADERS[0])
    return functions


def error_enumerators(root):
    """[(name, value, line)] of the error enum, in the header's order."""
    text = read(root, HEADERS[0])
    code = strip_c(text)
    match = re.search(r"enum\s*\w*\s*\{([^}]*)\}\s*" + ERROR_ENUM + r"\s*;", code)
    if not match:
        raise Unreadable("%s: no enum %s" % (HEADERS[0], ERROR_ENUM))
    enumerators = []
    value = -1
    offset = match.start(1)
    for item in match.group(1).split(","):
        name, _, given = item.partition("=")
        line = line_of(code, offset + len(item) - len(item.lstrip()))
        offset += len(item) + 1
        name = name.strip()
        if not name:
            continue
        try:
            value = int(given.strip(), 0) if given.strip() else value + 1
        except ValueError:
            raise Unreadable("%s:%d: %s: a value this check cannot read" % (HEADERS[0], line, name))
        enumerators.append((name, value, line))
    return enumerators


ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def error_messages(root):
    """The messages of ryx_error.cpp's one table, in order: [(message, line)]."""
    code = strip_c(read(root, ERROR_TABLE))
    match = re.search(r"\bryx_errors\s*=\s*\{", code)
    if not match:
        raise Unreadable("%s: no table ryx_errors = { ... }" % ERROR_TABLE)
    body = code[match.end() : code.find("}", match.end())]
    messages = []
    current = None
    # Adjacent literals make one message; a comma ends it.
    for token in re.finditer(r'"(?:[^"\\\n]|\\.)*"|,', body):
        if token.group(0) == ",":
            if current is not None:
                messages.append(current)
            current = None
            continue
        literal = re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)),
                         token.group(0)[1:-1])
        if current is None:
            current = (literal, line_of(code, match.end() + token.start()))
        else:
            current = (current[0] + literal, current[1])
    if current is not None:
        messages.append(current)
    if not messages:
        raise Unreadable("%s: the table ryx_errors holds no message" % ERROR_TABLE)
    return messages


# --- The reference -----------------------------------------------------------------------------

ENTRY = re.compile(r"`\s*([A-Za-z_]\w*)\s*\(")
ERROR_ROW = re.compile(r"^`([A-Z][A-Z0-9_]*)`\s*(-?\w+)?$")


def reference_rows(text):
    """(line, cells) of every table row of the reference outside code blocks."""
    for number, line in prose_lines(text):
        cells = table_cells(line)
        if cells:
            yield number, cells


def check_reference(root):
    faults = []
    functions = declared_functions(root)
    enumerators = error_enumerators(root)
    messages = error_messages(root)
    text = read(root, REFERENCE)

    entries = {}
    rows = {}
    for number, cells in reference_rows(text):
        for name in ENTRY.findall(cells[0]):
            if name not in functions:
                faults.append("%s:%d: entry for %s, which %s does not declare"
                              % (REFERENCE, number, name, " or ".join(HEADERS)))
            elif name in entries:
                faults.append("%s:%d: second entry for %s (the first is on line %d)"
                              % (REFERENCE, number, name, entries[name]))
            else:
                entries[name] = number
        match = ERROR_ROW.match(cells[0])
        if match and len(cells) > 1 and cells[1].startswith('"'):
            rows.setdefault(match.group(1), []).append((number, match.group(2), cells[1]))

    for name, (header, line) in sorted(functions.items(), key=lambda f: (f[1][0], f[1][1])):
        if name not in entries:
            faults.append("%s:%d: %s has no entry in %s" % (header, line, name, REFERENCE))

    known = {name for name, _, _ in enumerators}
    for name in rows:
        if name not in known:
            for number, _, _ in rows[name]:
                faults.append("%s:%d: error row for %s, which is not an enumerator of %s"
                              % (REFERENCE, number, name, ERROR_ENUM))
    for name, value, line in enumerators:
        if name not in rows:
            faults.append("%s:%d: %s has no row in the error table of %s"
                          % (HEADERS[0], line, name, REFERENCE))
            continue
        number, given, cell = rows[name][0]
        for extra, _, _ in rows[name][1:]:
            faults.append("%s:%d: second row for %s (the first is on line %d)"
                          % (REFERENCE, extra, name, number))
        if given is None or given != str(value):
            faults.append("%s:%d: %s is %d in %s, the row says %s"
                          % (REFERENCE, number, name, value, HEADERS[0], given or "no number"))
        if not 0 <= value < len(messages):
            faults.append("%s:%d: %s (%d) has no message in %s, which holds %d"
                          % (HEADERS[0], line, name, value, ERROR_TABLE, len(messages)))
            continue
        wanted, message_line = messages[value]
        if cell != '"%s"' % wanted:
            faults.append('%s:%d: %s: the message is "%s" (%s:%d), the row says %s'
                          % (REFERENCE, number, name, wanted, ERROR_TABLE, message_line, cell))
    if len(messages) != len(enumerators):
        faults.append("%s:1: %d messages for %d error numbers of %s"
                      % (ERROR_TABLE, len(messages), len(enumerators), HEADERS[0]))
    return faults


CHECKS = {"links": check_links, "reference": check_reference}


def main(argv):
    if len(argv) not in (2, 3) or argv[1] not in CHECKS:
        sys.stderr.write("usage: check_docs.py links|reference [ROOT]\n")
        return 2
    root = argv[2] if len(argv) == 3 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        faults = CHECKS[argv[1]](root)
    except Unreadable as e:
        sys.stderr.write("check_docs.py: %s\n" % e)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print("check_docs.py %s: %d fault%s" % (argv[1], len(faults), "" if len(faults) == 1 else "s"))
        return 1
    print("check_docs.py %s: ok" % argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
