#!/usr/bin/env python3
"""Compares the public symbols a built libryxq7 defines with the list kept in the tree.

    check_symbols.py NM LIBRARY LIST HEADER...          check
    check_symbols.py --write NM LIBRARY LIST HEADER...  rewrite LIST from the library

Public: a symbol the library defines and a program may name: every function and global the
public headers declare, and the GL loader's (gladLoadGLLoader, the glad_gl* pointers and the
GLAD_GL_VERSION_* flags that RYXQ7_GL.h declares). The library's internal ryx_ functions are
left out: they may change between releases. NM is the system's nm (nm, x86_64-w64-mingw32-nm,
emnm), called with -g --defined-only. Prints one line per difference and exits 1 on any."""
import re
import subprocess
import sys


def declared_names(headers):
    names = set()
    for header in headers:
        with open(header, encoding="utf-8") as f:
            text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
        names.update(re.findall(r"\b(ryx_\w+)\s*\(", text))
        names.update(re.findall(r"^\s*extern\s+[^;(]*?\b(ryx_\w+)\s*(?:\[[^\]]*\])?\s*;", text, re.M))
    return names


def defined_symbols(nm, library):
    out = subprocess.run([nm, "-g", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3 and len(parts[-2]) == 1:
            symbols.add(parts[-1])
    return symbols


def main(argv):
    write = argv[:1] == ["--write"]
    if write:
        argv = argv[1:]
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    nm, library, list_path, headers = argv[0], argv[1], argv[2], argv[3:]
    declared = declared_names(headers)
    public = sorted(s for s in defined_symbols(nm, library)
                    if s in declared or re.match(r"^(gladLoadGL\w*|glad_gl\w+|GLAD_GL_\w+|GLVersion)$", s))
    if write:
        with open(list_path, "w", encoding="utf-8") as f:
            f.write("".join(name + "\n" for name in public))
        return 0
    with open(list_path, encoding="utf-8") as f:
        kept = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    faults = [f"{list_path}: {name}: kept in the list, not defined by {library}"
              for name in sorted(set(kept) - set(public))]
    faults += [f"{library}: {name}: public, not in {list_path}"
               for name in sorted(set(public) - set(kept))]
    for fault in faults:
        print(fault)
    if not faults:
        print(f"check_symbols: {len(public)} public symbols, as {list_path} lists")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
