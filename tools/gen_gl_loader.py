#!/usr/bin/env python3
"""Generate the project's OpenGL loader (GLAD's interface) from Khronos' glcorearb.h.

Usage: gen_gl_loader.py [GLCOREARB_H] [-o OUTPUT_DIR]

Reads every GL_VERSION_1_0 .. GL_VERSION_3_3 section of the header (types, GL_* constants and
entry points) and writes OUTPUT_DIR/include/glad/glad.h and OUTPUT_DIR/src/glad.c. The output is
a pure function of the input, so re-running it on the same header changes nothing; files whose
content is already current are left untouched to spare the build a rebuild.

Only the Python 3 standard library is used: the generated files are committed and the build
never runs this script.
"""

import argparse
import os
import re
import sys

DEFAULT_HEADER = "/usr/include/GL/glcorearb.h"
VERSIONS = [(1, 0), (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (2, 0), (2, 1), (3, 0), (3, 1), (3, 2), (3, 3)]

# khrplatform.h picks these per platform; the standard headers give the same sizes and
# signedness everywhere the library builds, and keep the generated header self-contained.
KHRONOS_TYPES = {
    "khronos_float_t": "float",
    "khronos_int8_t": "signed char",
    "khronos_uint8_t": "unsigned char",
    "khronos_int16_t": "short",
    "khronos_uint16_t": "unsigned short",
    "khronos_int32_t": "int32_t",
    "khronos_uint32_t": "uint32_t",
    "khronos_int64_t": "int64_t",
    "khronos_uint64_t": "uint64_t",
    "khronos_intptr_t": "intptr_t",
    "khronos_uintptr_t": "uintptr_t",
    "khronos_ssize_t": "ptrdiff_t",
    "khronos_usize_t": "size_t",
}

RE_SECTION_START = re.compile(r"^#ifndef (GL_VERSION_(\d+)_(\d+))$")
RE_TYPEDEF = re.compile(r"^typedef [^()]*;$")
RE_CONSTANT = re.compile(r"^#define (GL_\w+)\s+(\S+)$")
RE_PFN = re.compile(r"^typedef .*\(APIENTRYP (PFNGL\w+PROC)\) \(.*\);$")
RE_PROTO = re.compile(r"^GLAPI .*\bAPIENTRY (gl\w+) \(.*\);$")


class Section:
    def __init__(self, name, major, minor):
        self.name = name
        self.major = major
        self.minor = minor
        self.typedefs = []
        self.constants = []  # source lines, column alignment kept
        self.pfns = {}  # PFN type name -> typedef line
        self.functions = []  # (gl name, PFN type name), header order


def fail(message):
    sys.exit("gen_gl_loader.py: " + message)


def translate_typedef(line):
    def replace(match):
        name = match.group(0)
        if name not in KHRONOS_TYPES:
            fail("no standard equivalent known for " + name)
        return KHRONOS_TYPES[name]

    return re.sub(r"\bkhronos_\w+", replace, line)


def parse_sections(text):
    lines = text.splitlines()
    wanted = {"GL_VERSION_%d_%d" % v for v in VERSIONS}
    sections = {}
    i = 0
    while i < len(lines):
        match = RE_SECTION_START.match(lines[i])
        if not match or match.group(1) not in wanted:
            i += 1
            continue
        section = Section(match.group(1), int(match.group(2)), int(match.group(3)))
        end = "#endif /* %s */" % section.name
        i += 1
        while i < len(lines) and lines[i] != end:
            line = lines[i].rstrip()
            i += 1
            if not line or line in ("#ifdef GL_GLEXT_PROTOTYPES", "#endif"):
                continue
            if line == "#include <KHR/khrplatform.h>":
                continue  # replaced by the standard headers, see KHRONOS_TYPES
            constant = RE_CONSTANT.match(line)
            if constant:
                if constant.group(1) != section.name:  # the section marker is emitted apart
                    section.constants.append(line)
                continue
            pfn = RE_PFN.match(line)
            if pfn:
                section.pfns[pfn.group(1)] = line
                continue
            proto = RE_PROTO.match(line)
            if proto:
                name = proto.group(1)
                section.functions.append((name, "PFN" + name.upper() + "PROC"))
                continue
            if RE_TYPEDEF.match(line):
                section.typedefs.append(translate_typedef(line))
                continue
            fail("unexpected line in %s: %r" % (section.name, line))
        if i >= len(lines):
            fail(section.name + " is not closed")
        sections[section.name] = section
    missing = wanted - sections.keys()
    if missing:
        fail("sections not found: " + ", ".join(sorted(missing)))
    ordered = [sections["GL_VERSION_%d_%d" % v] for v in VERSIONS]
    seen = set()
    for section in ordered:
        for name, pfn in section.functions:
            if pfn not in section.pfns:
                fail("%s has no %s typedef" % (name, pfn))
            if name in seen:
                fail(name + " is declared twice")
            seen.add(name)
        if len(section.pfns) != len(section.functions):
            fail(section.name + " has a function pointer type without a prototype")
    return ordered


def khronos_notice(text):
    """The Khronos copyright and licence lines, carried over to the derived header."""
    notice = []
    for line in text.splitlines()[:40]:
        stripped = line.strip().lstrip("*").strip()
        if stripped.startswith("Copyright") or stripped.startswith("SPDX-License-Identifier"):
            notice.append(stripped)
    if not notice:
        fail("no copyright notice found in the input header")
    return notice


def generated_banner(title, notice):
    out = ["/* " + title, " *", " * Generated by tools/gen_gl_loader.py from glcorearb.h. Do not edit by hand:"]
    out.append(" * change the script and run it again. The GL declarations come from that header:")
    out.extend(" *   " + line for line in notice)
    out.append(" */")
    return out


def render_header(sections, notice):
    out = generated_banner("glad.h - OpenGL 1.0 to 3.3 core entry points, GLAD's loader interface.", notice)
    guards = ["__gl_h_", "__GL_H__", "__glcorearb_h_", "__gl_glcorearb_h_", "__glext_h_", "__gl_glext_h_"]
    out += [
        "#ifndef __glad_h_",
        "#define __glad_h_",
        "",
        "/* This header replaces the system GL headers: mixing both would declare every type twice. */",
        "#if " + " || ".join("defined(%s)" % g for g in guards),
        '#error "An OpenGL header was included before glad/glad.h: include glad/glad.h first"',
        "#endif",
        "/* Claim their guards so that a later <GLFW/glfw3.h> (or anything else) leaves them out. */",
    ]
    out += ["#define %s 1" % g for g in guards]
    out += [
        "",
        "#include <stddef.h>",
        "#include <stdint.h>",
        "",
        "#ifndef APIENTRY",
        "#if defined(_WIN32) && !defined(__CYGWIN__)",
        "#define APIENTRY __stdcall",
        "#else",
        "#define APIENTRY",
        "#endif",
        "#endif",
        "#ifndef APIENTRYP",
        "#define APIENTRYP APIENTRY *",
        "#endif",
        "",
        "#ifdef __cplusplus",
        'extern "C" {',
        "#endif",
        "",
        "struct gladGLversionStruct {",
        "    int major;",
        "    int minor;",
        "};",
        "/* Version of the context gladLoadGLLoader last loaded from, {0, 0} if it could not tell. */",
        "extern struct gladGLversionStruct GLVersion;",
        "",
        "typedef void* (*GLADloadproc)(const char* name);",
        "/* Loads every entry point below through load, with the context to use current. Returns",
        " * non-zero when the context is desktop OpenGL 3.3 or later and all of them were found, 0",
        " * otherwise (OpenGL ES, an older version or a missing entry point). */",
        "int gladLoadGLLoader(GLADloadproc load);",
    ]
    for section in sections:
        out += ["", "/* %s */" % section.name, "#define %s 1" % section.name]
        out.append("extern int GLAD_%s;" % section.name)
        out += section.typedefs
        out += section.constants
        for name, pfn in section.functions:
            out.append(section.pfns[pfn])
            out.append("extern %s glad_%s;" % (pfn, name))
            out.append("#define %s glad_%s" % (name, name))
    out += [
        "",
        "#ifdef __cplusplus",
        "}",
        "#endif",
        "",
        "#endif /* __glad_h_ */",
    ]
    return "\n".join(out) + "\n"


def render_source(sections, notice):
    out = generated_banner("glad.c - loads the OpenGL 1.0 to 3.3 core entry points declared in glad.h.", notice)
    out += [
        "#include <glad/glad.h>",
        "",
        "#include <string.h>",
        "",
        "struct gladGLversionStruct GLVersion = {0, 0};",
    ]
    out += ["int GLAD_%s = 0;" % s.name for s in sections]
    out.append("")
    for section in sections:
        out += ["%s glad_%s = NULL;" % (pfn, name) for name, pfn in section.functions]
    out += [
        "",
        "/* ISO C has no conversion from void* to a function pointer; a union carries the bits",
        " * across, and every platform with a GL driver gives both pointers the same representation.",
        " * Casting between function pointer types is then plain C. */",
        "typedef void (*glad_proc)(void);",
        "",
        "static glad_proc glad_get(GLADloadproc load, const char* name, int* missing)",
        "{",
        "    union {",
        "        void* object;",
        "        glad_proc function;",
        "    } address;",
        "    address.object = load(name);",
        "    if (address.object == NULL) {",
        "        ++*missing;",
        "        return NULL;",
        "    }",
        "    return address.function;",
        "}",
        "",
        "/* Reads the leading \"major.minor\" of a GL_VERSION string. OpenGL ES contexts announce",
        " * themselves with a prefix and are refused: the entry points here are desktop GL's. */",
        "static int glad_parse_version(const char* text, int* major, int* minor)",
        "{",
        "    int parts[2] = {0, 0};",
        "    int part;",
        "    if (text == NULL || strncmp(text, \"OpenGL ES\", 9) == 0) {",
        "        return 0;",
        "    }",
        "    for (part = 0; part < 2; ++part) {",
        "        int digits = 0;",
        "        if (part == 1 && *text++ != '.') {",
        "            return 0;",
        "        }",
        "        for (; *text >= '0' && *text <= '9'; ++text) {",
        "            if (++digits > 4) {",
        "                return 0;",
        "            }",
        "            parts[part] = parts[part] * 10 + (*text - '0');",
        "        }",
        "        if (digits == 0) {",
        "            return 0;",
        "        }",
        "    }",
        "    *major = parts[0];",
        "    *minor = parts[1];",
        "    return 1;",
        "}",
    ]
    for section in sections:
        out += ["", "static int glad_load_%s(GLADloadproc load)" % section.name, "{", "    int missing = 0;"]
        for name, pfn in section.functions:
            out.append('    glad_%s = (%s)glad_get(load, "%s", &missing);' % (name, pfn, name))
        out += ["    return missing;", "}"]
    out += [
        "",
        "int gladLoadGLLoader(GLADloadproc load)",
        "{",
        "    int missing = 0;",
        "    int major = 0;",
        "    int minor = 0;",
        "    GLVersion.major = 0;",
        "    GLVersion.minor = 0;",
    ]
    out += ["    GLAD_%s = 0;" % s.name for s in sections]
    out += [
        "    if (load == NULL) {",
        "        return 0;",
        "    }",
        '    glad_glGetString = (PFNGLGETSTRINGPROC)glad_get(load, "glGetString", &missing);',
        "    if (glad_glGetString == NULL ||",
        "        !glad_parse_version((const char*)glad_glGetString(GL_VERSION), &major, &minor)) {",
        "        return 0;",
        "    }",
        "    GLVersion.major = major;",
        "    GLVersion.minor = minor;",
    ]
    for s in sections:
        if s.minor == 0:
            test = "major >= %d" % s.major
        else:
            test = "major > %d || (major == %d && minor >= %d)" % (s.major, s.major, s.minor)
        out.append("    GLAD_%s = %s;" % (s.name, test))
    out.append("    /* Every pointer is (re)loaded, so none is left over from an earlier context. */")
    out += ["    missing += glad_load_%s(load);" % s.name for s in sections]
    out += ["    return GLAD_%s && missing == 0;" % sections[-1].name, "}"]
    return "\n".join(out) + "\n"


def write_if_changed(path, content):
    try:
        with open(path, "r", encoding="ascii", newline="") as existing:
            if existing.read() == content:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as output:
        output.write(content)
    return True


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("header", nargs="?", default=DEFAULT_HEADER, help="glcorearb.h to read")
    parser.add_argument(
        "-o", "--output-dir", default=os.path.join(repo, "RYXQ7", "glad"),
        help="directory receiving include/glad/glad.h and src/glad.c (default: RYXQ7/glad)",
    )
    args = parser.parse_args()
    try:
        with open(args.header, "r", encoding="utf-8") as source:
            text = source.read()
    except OSError as error:
        fail("cannot read %s: %s" % (args.header, error.strerror))
    sections = parse_sections(text)
    notice = khronos_notice(text)
    outputs = [
        (os.path.join(args.output_dir, "include", "glad", "glad.h"), render_header(sections, notice)),
        (os.path.join(args.output_dir, "src", "glad.c"), render_source(sections, notice)),
    ]
    count = sum(len(s.functions) for s in sections)
    for path, content in outputs:
        state = "written" if write_if_changed(path, content) else "unchanged"
        print("%s: %s (%d entry points)" % (path, state, count))


if __name__ == "__main__":
    main()
