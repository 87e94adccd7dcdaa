#!/usr/bin/env python3
"""Keeps the documentation honest. Two checks, each printing one line per fault
(FILE:LINE: what is wrong) and exiting with 1 when it found any:

  check_docs.py links [ROOT]      every relative link in the repository's Markdown files leads to
                                  a file or folder that exists, and a #anchor to a heading there
                                  (GitHub's slugs)
  check_docs.py reference [ROOT]  docs/reference.md has one entry for every function the public
                                  headers declare and none for a function they do not; its error
                                  table gives every error number with the message of the one table
                                  in RYXQ7/src/core/ryx_error.cpp; each public global has one row,
                                  with the array size the header declares and the value the
                                  header's comment gives "at start", which is also the value the
                                  library's definition under RYXQ7/src/ starts it with
  check_docs.py tree [ROOT]       the map of the tree in docs/developing.md names every folder of
                                  the repository down to the third level (RYXQ7/src/core,
                                  fuzz/png/corpus; deeper folders are parts of one the map names),
                                  and every file or folder it names exists

ROOT is the repository (default: the folder above this script's). Exit status 2: a file the
check needs could not be read or parsed. Only the Python 3 standard library is used.

The reference's format, which the check reads:
  - a function entry is a table row whose first cell holds a code span starting with the
    function's name and an opening parenthesis: | `ryx_new_image(ryx, width, height)` | ... |
    (one row may hold two: `ryx_set_window_pos(...)` / `ryx_get_window_pos(...)`);
  - an error row is a table row whose first cell is the enumerator in a code span and its number,
    and whose second cell is the message in double quotes: | `RYX_EDIM` 6 | "message" | ... |
  - a global's row is a table row whose first cell is the global in a code span, with its size
    if it is an array, and whose other cells give its first value in a code span followed by
    "at start": | `ryx_settings[6]` | the settings, `{0, 0, 0, 1, 0, 0}` at start | (the header
    says "{0, 0, 0, 1, 0, 0} at start" in the comment just above the declaration).

The map's format, which the check reads: the first fenced block after the heading "The tree" of
docs/developing.md. A line starting at most two columns right of the entry above it is an entry:
its names (up to two spaces, separated by ", ") are files and folders inside the nearest entry to
its left, a folder's name ends with "/", and a name may hold a path (include/RYXQ7/, .ci/run).
An entry of several folders gives its children to each of them ("png/, xpmq7/" over "corpus/").
A line indented further continues the description of the entry above.
The folders are those git lists (tracked files, and new ones not ignored); without git, those
under ROOT outside hidden and build folders and node_modules.
"""

import os
import re
import subprocess
import sys
import urllib.parse

HEADERS = ["RYXQ7/include/RYXQ7/RYXQ7.h", "RYXQ7/include/RYXQ7/RYXQ7_Input.h",
           "RYXQ7/include/RYXQ7/RYXQ7_Sound.h"]
ERROR_TABLE = "RYXQ7/src/core/ryx_error.cpp"
REFERENCE = "docs/reference.md"
ERROR_ENUM = "ryx_errno_t"
LIBRARY_SOURCES = "RYXQ7/src"
DEVELOPING = "docs/developing.md"
TREE_HEADING = "The tree"
TREE_DEPTH = 3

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


def repository_files(root):
    """The repository's files, as git lists them; without git (an unpacked archive, a test's
    fixture tree), every file under ROOT outside hidden and build folders."""
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(root):
            # Tracked files and new ones not yet added, but nothing .gitignore leaves out.
            listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                                     "--exclude-standard"],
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
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(f.replace(os.sep, "/") for f in found)


def markdown_files(root):
    return [f for f in repository_files(root) if f.endswith(".md")]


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


GLOBAL = re.compile(r"\bextern\s+(?:RYX_API\s+)?(?:[A-Za-z_]\w*[\s*]+)+?([A-Za-z_]\w*)\s*"
                    r"(?:\[\s*([^\]]*?)\s*\])?\s*;")
AT_START = re.compile(r"(\{[^{}]*\}|[^\s{};,]+)\s+at\s+start\b")


def comment_before(text, offset):
    """The text of the comment that ends just above OFFSET (a block comment, or a run of //
    lines), its markers and leading stars dropped; "" when there is none."""
    before = text[:offset].rstrip()
    if before.endswith("*/"):
        body = before[before.rfind("/*") + 2 : -2]
        lines = [re.sub(r"^\s*\*(?!/)", "", line) for line in body.split("\n")]
    else:
        lines = []
        for line in reversed(before.split("\n")):
            if not line.strip().startswith("//"):
                break
            lines.insert(0, line.strip()[2:])
    return " ".join(" ".join(lines).split())


def declared_globals(root):
    """{name: (header, line, size or None, value at start or None)} of every global the public
    headers declare, the value as the comment above the declaration states it."""
    found = {}
    for header in HEADERS:
        if header != HEADERS[0] and not os.path.exists(os.path.join(root, header)):
            continue
        text = read(root, header)
        code = strip_c(text)  # same offsets as the text: comments become spaces
        for match in GLOBAL.finditer(code):
            start = AT_START.search(comment_before(text, match.start()))
            found.setdefault(match.group(1), (header, line_of(code, match.start()), match.group(2),
                                              start.group(1) if start else None))
    return found


KEYWORDS = {"return", "else", "case", "do", "goto", "throw"}


def defined_values(root, names):
    """{name: [(file, line, value)]}: each definition with an initializer of one of NAMES in the
    library's sources."""
    found = {}
    if not names:
        return found
    definition = re.compile(r"^[ \t]*((?:[A-Za-z_][\w:]*[ \t*]+)+)(%s)\s*(?:\[[^\]]*\])?\s*=\s*"
                            r"(\{[^{}]*\}|[^;{]+?)\s*;" % "|".join(map(re.escape, names)), re.M)
    base = os.path.join(root, LIBRARY_SOURCES)
    for folder, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".c", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            code = strip_c(read(root, rel))
            for match in definition.finditer(code):
                if match.group(1).split()[0] in KEYWORDS:
                    continue
                found.setdefault(match.group(2), []).append(
                    (rel, line_of(code, match.start(2)), match.group(3)))
    return found


def same_value(a, b):
    return "".join(a.split()) == "".join(b.split())


# --- The reference -----------------------------------------------------------------------------

ENTRY = re.compile(r"`\s*([A-Za-z_]\w*)\s*\(")
ERROR_ROW = re.compile(r"^`([A-Z][A-Z0-9_]*)`\s*(-?\w+)?$")
GLOBAL_ROW = re.compile(r"^`\s*([A-Za-z_]\w*)\s*(?:\[\s*([^\]`]*?)\s*\])?\s*`$")
ROW_AT_START = re.compile(r"`([^`]*)`\s+at\s+start\b")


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
    global_rows = {}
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
        match = GLOBAL_ROW.match(cells[0])
        if match and not ERROR_ROW.match(cells[0]):
            global_rows.setdefault(match.group(1), []).append((number, match.group(2), cells[1:]))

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
    return faults + check_global_rows(root, global_rows)


def check_global_rows(root, rows):
    """The globals' rows against the headers, and the headers' first values against the
    library's definitions."""
    faults = []
    globals_ = declared_globals(root)
    for name in rows:
        if name not in globals_:
            for number, _, _ in rows[name]:
                faults.append("%s:%d: row for %s, which %s does not declare as a global"
                              % (REFERENCE, number, name, " or ".join(HEADERS)))
    definitions = defined_values(root, sorted(globals_))
    for name, (header, line, size, value) in sorted(globals_.items(), key=lambda g: g[1][:2]):
        for source, source_line, defined in definitions.get(name, []):
            if value is not None and not same_value(defined, value):
                faults.append("%s:%d: %s starts as %s here, %s:%d says %s"
                              % (source, source_line, name, " ".join(defined.split()), header,
                                 line, value))
        if name not in rows:
            faults.append("%s:%d: %s has no row in %s" % (header, line, name, REFERENCE))
            continue
        number, given_size, cells = rows[name][0]
        for extra, _, _ in rows[name][1:]:
            faults.append("%s:%d: second row for %s (the first is on line %d)"
                          % (REFERENCE, extra, name, number))
        declared = name if size is None else "%s[%s]" % (name, size)
        written = name if given_size is None else "%s[%s]" % (name, given_size)
        if declared != written:
            faults.append("%s:%d: %s is declared %s in %s, the row says %s"
                          % (REFERENCE, number, name, declared, header, written))
        if value is None:
            continue
        given = ROW_AT_START.search(" ".join(cells))
        if not given or not same_value(given.group(1), value):
            faults.append("%s:%d: %s is %s at start in %s, the row says %s"
                          % (REFERENCE, number, name, value, header,
                             given.group(1) if given else "no value at start"))
    return faults


# --- The map of the tree -----------------------------------------------------------------------

def tree_block(root):
    """(line of its opening fence, [(line, text)]) of the map: the first fenced block after the
    heading TREE_HEADING of DEVELOPING."""
    lines = read(root, DEVELOPING).split("\n")
    heading = None
    for number, line in enumerate(lines, 1):
        match = ATX.match(line)
        if match and match.group(2).strip() == TREE_HEADING:
            heading = number
            break
    if heading is None:
        raise Unreadable("%s: no heading '%s'" % (DEVELOPING, TREE_HEADING))
    fence = None
    block = []
    for number in range(heading + 1, len(lines) + 1):
        line = lines[number - 1]
        match = FENCE.match(line)
        if fence is None:
            if match:
                fence = (number, match.group(1))
            continue
        if match and match.group(1)[0] == fence[1][0] and len(match.group(1)) >= len(fence[1]):
            return fence[0], block
        block.append((number, line))
    raise Unreadable("%s:%d: no fenced block after the heading '%s'" % (DEVELOPING, heading,
                                                                        TREE_HEADING))


def mapped_paths(block):
    """{path: (line, is_folder)} of every file and folder the map names, the folders that hold
    a named path included; paths without a trailing slash."""
    named = {}
    stack = []  # (indent, the entry's folders)
    last = None
    for number, line in block:
        if not line.strip():
            continue
        indent = len(line) - len(line.lstrip(" "))
        if last is not None and indent > last + 2:
            continue  # the description of the entry above goes on
        last = indent
        while stack and stack[-1][0] >= indent:
            stack.pop()
        parents = stack[-1][1] if stack else [""]
        folders = []
        for name in re.split(r" {2,}", line.strip(), maxsplit=1)[0].split(","):
            name = name.strip()
            if not name:
                continue
            for parent in parents:
                path = parent + name
                parts = path.rstrip("/").split("/")
                for i in range(1, len(parts)):
                    named.setdefault("/".join(parts[:i]), (number, True))
                named.setdefault("/".join(parts), (number, path.endswith("/")))
                if path.endswith("/"):
                    folders.append(path)
        stack.append((indent, folders))
    return named


def check_tree(root):
    faults = []
    fence_line, block = tree_block(root)
    named = mapped_paths(block)
    for path, (number, folder) in sorted(named.items(), key=lambda n: (n[1][0], n[0])):
        full = os.path.join(root, path)
        if not (os.path.isdir(full) if folder else os.path.exists(full)):
            faults.append("%s:%d: the map names %s%s, which the tree does not hold"
                          % (DEVELOPING, number, path, "/" if folder else ""))
    folders = set()
    for rel in repository_files(root):
        parts = rel.split("/")[:-1]
        for depth in range(1, min(len(parts), TREE_DEPTH) + 1):
            folders.add("/".join(parts[:depth]))
    for folder in sorted(folders):
        if folder not in named or not named[folder][1]:
            faults.append("%s:%d: the map of the tree does not name the folder %s/"
                          % (DEVELOPING, fence_line, folder))
    return faults


CHECKS = {"links": check_links, "reference": check_reference, "tree": check_tree}


def main(argv):
    if len(argv) not in (2, 3) or argv[1] not in CHECKS:
        sys.stderr.write("usage: check_docs.py links|reference|tree [ROOT]\n")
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
