#!/usr/bin/env bash
# The Linux packages as a user takes them, each with the consumer programs of consumers.sh
# (run on the X server of $DISPLAY):
#
#   packages.sh SOURCE_DIR WORK_DIR deb DEB_FILE
#       installs the Debian package with dpkg -i, builds by CMake and by pkg-config with no
#       path given, runs, then removes the package and checks that none of its files is left.
#       A machine that has the package already is refused: its copy is not ours to remove.
#   packages.sh SOURCE_DIR WORK_DIR shared
#       builds the shared library, checks that it exports the public symbols and nothing else
#       and that its soname carries the major version, installs it into a prefix, and builds by
#       CMake and by pkg-config; the programs find the library by its soname.
set -euo pipefail

source_dir=$1
work=$2
what=$3
consumers=$source_dir/tests/e2e/consumers.sh
mkdir -p "$work"

fail() {
    echo "packages.sh: $what: $*" >&2
    exit 1
}

case $what in
deb)
    deb=$4
    ! dpkg-query -W libryxq7-dev >/dev/null 2>&1 ||
        fail "libryxq7-dev is installed already: remove it first (dpkg -r libryxq7-dev)"
    trap 'dpkg -r libryxq7-dev >/dev/null 2>&1 || true' EXIT
    dpkg -i "$deb" >/dev/null
    mapfile -t files < <(dpkg -L libryxq7-dev | while read -r f; do [ -f "$f" ] && echo "$f"; done)
    [ "${#files[@]}" -gt 0 ] || fail "the package installed no file"
    "$consumers" "$source_dir" /nonexistent "$work/deb" system
    dpkg -r libryxq7-dev >/dev/null
    trap - EXIT
    for f in "${files[@]}"; do
        [ ! -e "$f" ] || fail "$f is left after dpkg -r"
    done
    [ ! -d /usr/include/RYXQ7 ] || fail "/usr/include/RYXQ7 is left after dpkg -r"
    ;;
shared)
    build=$work/shared-build
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON \
        -DRYXQ7_WERROR=ON -DRYXQ7_BUILD_GAME=OFF -DRYXQ7_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$build" -j "${JOBS:-2}" --target ryxq7 >/dev/null
    major=$(sed -n 's/^#define RYXQ7_VERSION_MAJOR //p' "$source_dir/RYXQ7/include/RYXQ7/RYXQ7.h")
    library=$(readlink -f "$build/libryxq7.so")
    readelf -d "$library" | grep -q "SONAME.*\[libryxq7\.so\.$major\]" ||
        fail "the soname is not libryxq7.so.$major"
    # Exactly the kept public list (the same as the static library's), and the three symbols
    # the linker defines in every shared object.
    nm -D --defined-only "$library" | awk '{ print $NF }' | sort >"$work/exported.txt"
    { grep -v '^#' "$source_dir/tests/data/public_symbols.txt"; printf '%s\n' __bss_start _edata _end; } |
        sort >"$work/expected.txt"
    diff "$work/expected.txt" "$work/exported.txt" >"$work/symbols.diff" ||
        { sed 's/^</missing:/; s/^>/unexpected:/' "$work/symbols.diff" | grep -E '^(missing|unexpected):' >&2
          fail "nm -D does not list exactly the public symbols"; }
    "$consumers" "$source_dir" "$build" "$work/shared" install
    "$consumers" "$source_dir" "$build" "$work/shared" package
    # No run path: the loader finds the library by its soname, in the folder named here.
    LD_LIBRARY_PATH=$(dirname "$(find "$work/shared/prefix" -name "libryxq7.so.$major")") \
        "$consumers" "$source_dir" "$build" "$work/shared" pkg-config
    readelf -d "$work/shared/pkg-config/run" | grep -q "NEEDED.*\[libryxq7\.so\.$major\]" ||
        fail "the program does not name libryxq7.so.$major"
    ;;
*)
    echo "packages.sh: deb DEB_FILE | shared" >&2
    exit 2
    ;;
esac
echo "packages.sh: $what: ok"
