#!/usr/bin/env bash
# `make` into an empty build folder, as after a fresh clone: it must build the library and the
# demo and nothing else (no test, example, benchmark or fuzz program), without make's
# "Entering directory" lines.
# Usage: make_build.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$1
work=$2
build=$work/build
log=$work/make.log
rm -rf "$work"
mkdir -p "$work"

# Run as a user would, not as a child of the make that may have started ctest.
cd "$source_dir"
if ! env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make build BUILD="$build" JOBS=2 >"$log" 2>&1; then
    cat "$log"
    echo "make_build: make failed" >&2
    exit 1
fi

status=0
if grep -n "Entering directory\|Leaving directory" "$log"; then
    echo "make_build: make announced the folders it entered" >&2
    status=1
fi
programs=$(find "$build" -type f -perm -u+x -not -path "*/CMakeFiles/*" -printf "%P\n" | sort)
if [ "$programs" != "dunvik" ]; then
    echo "make_build: expected the demo alone, built:" >&2
    echo "$programs" >&2
    status=1
fi
[ -f "$build/libryxq7.a" ] || { echo "make_build: no libryxq7.a" >&2; status=1; }
if ! grep -q "^RYXQ7_BUILD_TESTS:BOOL=OFF$" "$build/CMakeCache.txt"; then
    echo "make_build: the tests are configured in the user's build folder" >&2
    status=1
fi
[ $status -eq 0 ] && echo "make_build: ok"
exit $status
