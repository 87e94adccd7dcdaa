#!/usr/bin/env python3
"""Proves that tools/check_docs.py fails when it should: builds a small repository in a
temporary folder, puts one fault into it, runs the checker, and expects its exit status and the
line that names the fault (file and line included). The case "clean" expects every check to pass
on the untouched tree, which holds what must not count as a fault: a dead link inside a code
block and a code span, a web address, anchors of headings with code and punctuation, a repeated
heading, a link to a folder, a global assigned inside a function, a folder deeper than the map
goes, and a map whose entries nest, continue on further lines, hold paths and lists of names.

Usage: check_docs_faults.py CHECK_DOCS CASE      (CASE: one of CASES below, or "all")
"""

import os
import re
import subprocess
import sys
import tempfile

HEADER = """\
/* Fixture header: two functions, a typedef and a struct that must not count as functions. */
#ifndef FIXTURE_H
#define FIXTURE_H
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef enum ryx_errno {
    RYX_OK = 0,   /* nothing */
    RYX_EDIM = 1, /* a size */
    RYX_EPOS,     /* a place, numbered implicitly */
} ryx_errno_t;
typedef void (*ryx_loop_func)(void* param);
typedef struct ryx_thing {
    void (*callback)(int x);
    int32_t width;
} ryx_thing_t;
extern ryx_errno_t ryx_errno;
const char* ryx_strerror(ryx_errno_t val);
ryx_thing_t* ryx_new_thing(int32_t width,
                           int32_t height);
/*
 * Two settings, {0, 1} at start.
 */
extern RYX_API int32_t ryx_settings[2];
#ifdef __cplusplus
}
#endif
#endif
"""

INPUT_HEADER = """\
/* Fixture input header: enumerations only. */
typedef enum keys { RYX_KEY_A = 65 } keys_t;
"""

ERRORS = """\
// The messages, one per error number.
static constexpr std::array<const char*, RYX_EPOS + 1> ryx_errors = {
    "No Errors",
    "The size is " "wrong", // two literals, one message
    "The place is wrong",
};
"""

GLOBALS = """\
// Fixture globals, and a function that writes one: not a definition.
ryx_errno_t ryx_errno = RYX_OK;
int32_t ryx_settings[2] = {0,
                           1};
bool ryx_fail(void)
{
    ryx_settings[1] = 0;
    return false;
}
"""

REFERENCE = """\
# Reference

| Function | Does |
|---|---|
| `ryx_strerror(err)` | the message |
| `ryx_new_thing(width, height)` | a thing |

| Number | Message |
|---|---|
| `RYX_OK` 0 | "No Errors" |
| `RYX_EDIM` 1 | "The size is wrong" |
| `RYX_EPOS` 2 | "The place is wrong" |

```
| `ryx_in_a_code_block(x)` | not an entry |
```

| Global | Holds |
|---|---|
| `ryx_errno` | the last error, no first value given |
| `ryx_settings[2]` | two settings, `{0, 1}` at start |
"""

README = """\
# Fixture

See [the guide](docs/guide.md), [its second part](docs/guide.md#the-second-part-x-y),
[the repeated heading](docs/guide.md#notes-1), [the docs folder](docs/) and
[the web](https://example.org/nowhere.md).

```sh
cat [not a link](docs/missing.md)
```

And `[not a link either](docs/missing.md)`.
"""

GUIDE = """\
# Guide

## The second part: `x`, y!

## Notes

## Notes

Back to [the top](#guide) and to the [README](../README.md#fixture).
"""

DEVELOPING = """\
# Developing

```
not the map: it comes before the heading
```

## The tree

```
RYXQ7/                the library
  include/RYXQ7/      the public headers,
                      described over two lines
  src/                the units
    core/             errors, globals
fuzz/                 the targets
  png/, xpmq7/        one target each
    corpus/           its seeds
README.md, docs/      the front page and the rest
```
"""

FILES = {
    "RYXQ7/include/RYXQ7/RYXQ7.h": HEADER,
    "RYXQ7/include/RYXQ7/RYXQ7_Input.h": INPUT_HEADER,
    "RYXQ7/src/core/ryx_error.cpp": ERRORS,
    "RYXQ7/src/core/ryx_globals.cpp": GLOBALS,
    "RYXQ7/src/core/tables/deeper.inc": "",
    "fuzz/png/corpus/seed": "",
    "fuzz/xpmq7/corpus/seed": "",
    "docs/reference.md": REFERENCE,
    "docs/developing.md": DEVELOPING,
    "README.md": README,
    "docs/guide.md": GUIDE,
}


def edit(path, old, new):
    def apply(files):
        assert old in files[path], (path, old)
        files[path] = files[path].replace(old, new, 1)
    return apply


# name: (edit of the fixture, check, expected exit status, expected line of output)
CASES = {
    "clean": (None, None, 0, None),
    "DeadLink": (
        edit("README.md", "[the docs folder](docs/)", "[the docs folder](docs/gone.md)"),
        "links", 1, r"^README\.md:4: docs/gone\.md: no such file or folder$"),
    "DeadAnchor": (
        edit("docs/guide.md", "(../README.md#fixture)", "(../README.md#no-such-heading)"),
        "links", 1, r"^docs/guide\.md:9: \.\./README\.md#no-such-heading: no heading "
                    r"'#no-such-heading' in README\.md$"),
    "DeadAnchorInTheSameFile": (
        edit("docs/guide.md", "(#guide)", "(#notes-2)"),
        "links", 1, r"^docs/guide\.md:9: #notes-2: no heading '#notes-2' in docs/guide\.md$"),
    "LinkOutOfTheRepository": (
        edit("README.md", "[the docs folder](docs/)", "[the docs folder](../../etc/passwd)"),
        "links", 1, r"^README\.md:4: \.\./\.\./etc/passwd: leads out of the repository$"),
    "FunctionWithoutEntry": (
        edit("docs/reference.md", "| `ryx_new_thing(width, height)` | a thing |\n", ""),
        "reference", 1, r"^RYXQ7/include/RYXQ7/RYXQ7\.h:20: ryx_new_thing has no entry in "
                        r"docs/reference\.md$"),
    "EntryNamingNoFunction": (
        edit("docs/reference.md", "`ryx_new_thing(width, height)`", "`ryx_old_thing(width, height)`"),
        "reference", 1, r"^docs/reference\.md:6: entry for ryx_old_thing, which "),
    "SecondEntry": (
        edit("docs/reference.md", "| a thing |\n", "| a thing |\n| `ryx_strerror(e)` | again |\n"),
        "reference", 1, r"^docs/reference\.md:7: second entry for ryx_strerror \(the first is on "
                        r"line 5\)$"),
    "WrongErrorMessage": (
        edit("docs/reference.md", '"The size is wrong"', '"The size is off"'),
        "reference", 1, r'^docs/reference\.md:11: RYX_EDIM: the message is "The size is wrong" '
                        r'\(RYXQ7/src/core/ryx_error\.cpp:4\), the row says "The size is off"$'),
    "WrongErrorNumber": (
        edit("docs/reference.md", "`RYX_EPOS` 2", "`RYX_EPOS` 3"),
        "reference", 1, r"^docs/reference\.md:12: RYX_EPOS is 2 in RYXQ7/include/RYXQ7/RYXQ7\.h, "
                        r"the row says 3$"),
    "ErrorWithoutRow": (
        edit("docs/reference.md", '| `RYX_EPOS` 2 | "The place is wrong" |\n', ""),
        "reference", 1, r"^RYXQ7/include/RYXQ7/RYXQ7\.h:11: RYX_EPOS has no row in the error "
                        r"table of docs/reference\.md$"),
    "WrongArraySize": (
        edit("docs/reference.md", "`ryx_settings[2]`", "`ryx_settings[3]`"),
        "reference", 1, r"^docs/reference\.md:21: ryx_settings is declared ryx_settings\[2\] in "
                        r"RYXQ7/include/RYXQ7/RYXQ7\.h, the row says ryx_settings\[3\]$"),
    "WrongValueAtStart": (
        edit("docs/reference.md", "`{0, 1}` at start", "`{0, 0}` at start"),
        "reference", 1, r"^docs/reference\.md:21: ryx_settings is \{0, 1\} at start in "
                        r"RYXQ7/include/RYXQ7/RYXQ7\.h, the row says \{0, 0\}$"),
    "DefinitionStartsOtherwise": (
        edit("RYXQ7/src/core/ryx_globals.cpp", "{0,\n", "{1,\n"),
        "reference", 1, r"^RYXQ7/src/core/ryx_globals\.cpp:3: ryx_settings starts as \{1, 1\} "
                        r"here, RYXQ7/include/RYXQ7/RYXQ7\.h:25 says \{0, 1\}$"),
    "GlobalWithoutRow": (
        edit("docs/reference.md", "| `ryx_errno` | the last error, no first value given |\n", ""),
        "reference", 1, r"^RYXQ7/include/RYXQ7/RYXQ7\.h:18: ryx_errno has no row in "
                        r"docs/reference\.md$"),
    "FolderMissingFromTheMap": (
        edit("docs/developing.md", "    core/             errors, globals\n", ""),
        "tree", 1, r"^docs/developing\.md:9: the map of the tree does not name the folder "
                   r"RYXQ7/src/core/$"),
    "MapNamesWhatTheTreeLacks": (
        edit("docs/developing.md", "  png/, xpmq7/ ", "  png/, xpm/   "),
        "tree", 1, r"^docs/developing\.md:16: the map names fuzz/xpm/, which the tree does "
                   r"not hold$"),
    "MessageTableShort": (
        edit("RYXQ7/src/core/ryx_error.cpp", '    "The place is wrong",\n', ""),
        "reference", 1, r"^RYXQ7/include/RYXQ7/RYXQ7\.h:11: RYX_EPOS \(2\) has no message in "
                        r"RYXQ7/src/core/ryx_error\.cpp, which holds 2$"),
}


def run(checker, root, check):
    result = subprocess.run([sys.executable, checker, check, root], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def run_case(checker, name):
    change, check, status, expected = CASES[name]
    files = dict(FILES)
    if change:
        change(files)
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        failures = []
        for each in [check] if check else ["links", "reference", "tree"]:
            got, output = run(checker, root, each)
            if got != status:
                failures.append("%s: exit status %d, expected %d" % (each, got, status))
            if expected and not re.search(expected, output, re.M):
                failures.append("%s: no line matches %s" % (each, expected))
            if failures:
                failures.append("output of check_docs.py %s:\n%s" % (each, output))
    if failures:
        print("check_docs_faults %s: FAILED\n%s" % (name, "\n".join(failures)))
        return False
    print("check_docs_faults %s: ok" % name)
    return True


def main(argv):
    if len(argv) != 3 or (argv[2] != "all" and argv[2] not in CASES):
        sys.stderr.write("usage: check_docs_faults.py CHECK_DOCS %s|all\n" % "|".join(CASES))
        return 2
    names = list(CASES) if argv[2] == "all" else [argv[2]]
    results = [run_case(argv[1], name) for name in names]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
