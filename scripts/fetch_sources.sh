#!/usr/bin/env bash
# Fetches the sources of the dependencies that builds for other systems (Windows, the web) and
# the instrumented fuzz build compile themselves, from Debian's source packages: never a
# prebuilt binary.
#
#   scripts/fetch_sources.sh DEST [glfw3] [lodepng] [libstb] [giflib] [libdeflate] [freetype]
#                                [googletest] [openal-soft]
#                                                                      (default: all eight)
#
# Each package ends up unpacked in DEST/<package>/, with DEST/<package>/.complete written last:
# a folder without it is from a run that failed half-way, and is unpacked again. A second run
# with everything complete touches nothing and needs no network.
#
# apt is given a private deb-src list and lists folder, so the system's apt configuration is
# left alone; the archive's signature is checked with the keyring of debian-archive-keyring,
# apt checks each file against the signed index, and this script checks them again against the
# .dsc before unpacking (openal-soft, which has no .dsc left, against the signed index itself).
set -euo pipefail

# Pinned, so that every machine builds the same code. glfw3 is the 3.3 line the Linux build
# links; lodepng, libstb (stb_rect_pack.h, the atlas pages' packer), giflib (captured GIFs),
# libdeflate (LodePNG's inflate), freetype (fonts) and googletest are the versions Debian's binary
# packages are built from. openal-soft (the Windows build's sound device) is taken from trixie:
# see fetch_openal_soft.
declare -A VERSION=([glfw3]=3.3.8-1 [lodepng]=0.0~git20220618.b4ed2cd-3
                    [libstb]=0.0~git20220908.8b5f1f3+ds-1 [giflib]=5.2.1-2.5+deb12u1
                    [libdeflate]=1.14-1 [freetype]=2.12.1+dfsg-5+deb12u4
                    [openal-soft]=1:1.24.2-1)
declare -A PACKAGE_SUITE=([openal-soft]=trixie)
SUITE=${RYXQ7_DEBIAN_SUITE:-bookworm}
MIRROR=${RYXQ7_DEBIAN_MIRROR:-http://deb.debian.org/debian}
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg

die() { echo "fetch_sources: $*" >&2; exit 1; }

[ $# -ge 1 ] || die "usage: $0 DEST [glfw3] [lodepng] [libstb] [giflib] [libdeflate] [freetype] [googletest] [openal-soft]"
dest=$(mkdir -p "$1" && cd "$1" && pwd)
shift
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(glfw3 lodepng libstb giflib libdeflate freetype googletest openal-soft)

# One private apt folder for each suite: prepare_apt SUITE sets apt_dir and apt_opts to it.
declare -A apt_ready=()
prepare_apt() {
    local suite=$1
    apt_dir=$dest/.apt
    [ "$suite" = "$SUITE" ] || apt_dir=$dest/.apt-$suite
    apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts"
              -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
              -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
    [ -n "${apt_ready[$suite]:-}" ] && return 0
    [ -r "$KEYRING" ] || die "the Debian archive keyring is missing ($KEYRING): install debian-archive-keyring"
    command -v dpkg-source >/dev/null || die "dpkg-source is missing: install dpkg-dev"
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    echo "deb-src [signed-by=$KEYRING] $MIRROR $suite main" > "$apt_dir/sources.list"
    apt-get "${apt_opts[@]}" -q update >"$apt_dir/update.log" 2>&1 ||
        die "could not read the $suite source index from $MIRROR (see $apt_dir/update.log)"
    apt_ready[$suite]=yes
}

# Every file the .dsc names, against its SHA-256 there.
check_dsc() {
    local dsc=$1 dir line sum size file
    dir=$(dirname "$dsc")
    awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on && NF==3 {print}' "$dsc" |
    while read -r sum size file; do
        [ -f "$dir/$file" ] || { echo "missing $file"; return 1; }
        echo "$sum  $dir/$file" | sha256sum --quiet -c - >/dev/null 2>&1 ||
            { echo "checksum mismatch for $file"; return 1; }
    done
}

fetch_debian() {
    local pkg=$1 version=${VERSION[$1]} work
    prepare_apt "$SUITE"
    work=$(mktemp -d "$dest/.$pkg.XXXXXX")
    if ! (cd "$work" && apt-get "${apt_opts[@]}" -q source --download-only "$pkg=$version") \
            >"$work/fetch.log" 2>&1; then
        rm -rf "$work"
        die "could not get Debian source package '$pkg' ($version)"
    fi
    local dsc
    dsc=$(ls "$work"/*.dsc)
    local why
    why=$(check_dsc "$dsc") || { rm -rf "$work"; die "Debian source package '$pkg': $why"; }
    dpkg-source --no-check -x "$dsc" "$work/src" >"$work/unpack.log" 2>&1 ||
        { rm -rf "$work"; die "could not unpack Debian source package '$pkg'"; }
    rm -rf "${dest:?}/$pkg"
    mv "$work/src" "$dest/$pkg"
    echo "$version" > "$dest/$pkg/.complete"
    rm -rf "$work"
}

# openal-soft differs from the others: of its source package only the upstream tarball is still
# in the archive (the .dsc and the Debian tarball of trixie's 1.24.2-1 answer 404, and so do all
# of bookworm's 1.19.1 files), so apt-get source cannot fetch it. The tarball's SHA-256 is read
# from trixie's Sources index, which apt has checked against the archive's signature; the tarball
# is downloaded by apt's own HTTP method (apt-helper) and checked against that sum before it is
# unpacked. There is no Debian patch to apply: the Windows build uses none of Debian's changes.
fetch_openal_soft() {
    local pkg=openal-soft version=${VERSION[openal-soft]} work uris line url file sum
    prepare_apt "${PACKAGE_SUITE[$pkg]}"
    work=$(mktemp -d "$dest/.$pkg.XXXXXX")
    # Lines of 'URL' FILE SIZE SHA256:SUM, from the signed index; nothing is downloaded.
    if ! uris=$(cd "$work" && apt-get "${apt_opts[@]}" -q source --print-uris "$pkg=$version" 2>"$work/fetch.log"); then
        rm -rf "$work"
        die "could not find Debian source package '$pkg' ($version) in ${PACKAGE_SUITE[$pkg]}'s index"
    fi
    line=$(grep -E "^'[^']*/${pkg}_[^' ]*\.orig\.tar\.[a-z0-9]+' " <<<"$uris" | head -n 1)
    url=$(awk '{ gsub("\047", "", $1); print $1 }' <<<"$line")
    file=$(awk '{ print $2 }' <<<"$line")
    sum=$(awk '{ sub("^SHA256:", "", $4); print $4 }' <<<"$line")
    if [ -z "$url" ] || ! [[ $sum =~ ^[0-9a-f]{64}$ ]]; then
        rm -rf "$work"
        die "Debian source package '$pkg': no upstream tarball with a SHA-256 in the index"
    fi
    if ! /usr/lib/apt/apt-helper "${apt_opts[@]}" download-file "$url" "$work/$file" "SHA256:$sum" \
            >>"$work/fetch.log" 2>&1; then
        rm -rf "$work"
        die "could not download '$file' for Debian source package '$pkg'"
    fi
    echo "$sum  $work/$file" | sha256sum --quiet -c - >/dev/null 2>&1 ||
        { rm -rf "$work"; die "Debian source package '$pkg': checksum mismatch for $file"; }
    mkdir "$work/src"
    tar -xf "$work/$file" -C "$work/src" --strip-components=1 ||
        { rm -rf "$work"; die "could not unpack '$file' for Debian source package '$pkg'"; }
    rm -rf "${dest:?}/$pkg"
    mv "$work/src" "$dest/$pkg"
    echo "$version" > "$dest/$pkg/.complete"
    rm -rf "$work"
}

# googletest: the sources Debian's googletest package installs (libgtest-dev depends on it).
fetch_googletest() {
    local src=/usr/src/googletest
    [ -f "$src/CMakeLists.txt" ] || die "could not get 'googletest': install Debian's googletest package"
    local version
    version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)
    rm -rf "${dest:?}/googletest"
    cp -r "$src" "$dest/googletest.tmp"
    mv "$dest/googletest.tmp" "$dest/googletest"
    echo "$version" > "$dest/googletest/.complete"
}

for pkg in "${wanted[@]}"; do
    [ -f "$dest/$pkg/.complete" ] && continue
    case $pkg in
        glfw3|lodepng|libstb|giflib|libdeflate|freetype) fetch_debian "$pkg" ;;
        googletest) fetch_googletest ;;
        openal-soft) fetch_openal_soft ;;
        *) die "unknown package '$pkg'" ;;
    esac
    echo "fetch_sources: $pkg $(cat "$dest/$pkg/.complete") in $dest/$pkg"
done
