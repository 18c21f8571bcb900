#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks what a desktop needs of
# it: launcher entry and AppStream data that validate, the icon in the hicolor
# sizes, the man page of the release, the copyright file, one description of
# the program everywhere, and an installed executable that finds its help
# beside itself and answers --version without a display or settings.
set -uo pipefail
build=${1:?build folder}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
# The installed program, away from the build tree, no display, a fresh home.
run() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" "$@"; }

expected=(
    bin/jotwell
    share/jotwell/help/jotwell.qch
    share/jotwell/help/jotwell.qhc
    share/jotwell/translations/jotwell_de.qm
    share/applications/jotwell.desktop
    share/metainfo/jotwell.metainfo.xml
    share/icons/hicolor/scalable/apps/jotwell.svg
    share/man/man1/jotwell.1.gz
    share/doc/jotwell/copyright
    share/doc/jotwell/changelog.Debian.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/jotwell.png")
done
for f in "${expected[@]}"; do
    [[ -s "$prefix/$f" ]] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/jotwell.png"
    # Width and height from the PNG header: a picture of the size its folder says.
    dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null \
        | awk '{ printf "%dx%d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    [[ "$dims" == "${size}x${size}" ]] || fail "$png is not ${size}x${size} ($dims)"
done

desktop="$prefix/share/applications/jotwell.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/jotwell.metainfo.xml" >/dev/null \
    || fail "appstreamcli validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/jotwell.metainfo.xml")"
# The entry starts the installed executable with its icon.
field() { sed -n "s/^$1=//p" "$desktop"; }
[[ "$(field Exec)" == "jotwell %F" ]] || fail "Exec is '$(field Exec)'"
[[ -x "$prefix/bin/$(field Exec | cut -d' ' -f1)" ]] || fail "Exec names no installed program"
[[ -e "$prefix/share/icons/hicolor/scalable/apps/$(field Icon).svg" ]] || fail "Icon names no installed icon"
grep -q '<launchable type="desktop-id">jotwell.desktop</launchable>' "$prefix/share/metainfo/jotwell.metainfo.xml" \
    || fail "AppStream data does not launch the desktop entry"

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(sed -n 's/^project(Jotwell VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
release_date=$(cached JOTWELL_RELEASE_DATE)
man=$(gzip -dc "$prefix/share/man/man1/jotwell.1.gz") || fail "the man page is not gzip-compressed"
th=$(grep -m1 '^\.TH' <<<"$man")
[[ "$th" == ".TH JOTWELL 1 \"$release_date\" \"Jotwell $version\" \"User Commands\"" ]] \
    || fail "the man page's header is '$th', not of the release of $release_date"
grep -q '@[A-Z_]*@' <<<"$man" && fail "the man page has unfilled fields: $(grep '@[A-Z_]*@' <<<"$man")"
# (man-db comes with lintian; the package test has lintian check the same.)
if command -v man >/dev/null; then
    warnings=$(man --warnings -l "$prefix/share/man/man1/jotwell.1.gz" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "man reports: $warnings"
fi
newest=$(grep -m1 -o '<release version="[^"]*" date="[^"]*"' "$prefix/share/metainfo/jotwell.metainfo.xml")
[[ "$newest" == "<release version=\"$version\" date=\"$release_date\"" ]] \
    || fail "the AppStream data's newest release is '$newest', not $version of $release_date"

# One description of the program: --help, the man page, the launcher entry
# and the AppStream summary say the same words (a capital and a full stop aside).
same() { sed -e 's/\.$//' <<<"${1,}"; }
described=$(same "$(run "$prefix/bin/jotwell" --help | sed -n 2p)")
[[ -n "$described" ]] || fail "--help describes nothing"
for where in "man page:$(sed -n '/^\.SH NAME/{n;s/^jotwell \\- //p}' <<<"$man")" \
             "launcher entry:$(field Comment)" \
             "AppStream summary:$(sed -n 's:.*<summary>\(.*\)</summary>.*:\1:p' "$prefix/share/metainfo/jotwell.metainfo.xml")"; do
    [[ "$(same "${where#*:}")" == "$described" ]] || fail "the ${where%%:*} says '${where#*:}', --help '$described'"
done

# The copyright file in the machine-readable format, with the licence the
# AppStream data states.
copyright="$prefix/share/doc/jotwell/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not machine-readable"
license=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$prefix/share/metainfo/jotwell.metainfo.xml")
grep -qx "License: $license" "$copyright" || fail "the copyright file does not state the licence $license"
gzip -dc "$prefix/share/doc/jotwell/changelog.Debian.gz" | head -1 | grep -q "^jotwell ($version-[0-9]*) " \
    || fail "the changelog's newest entry is not of $version"

found=$(run "$prefix/bin/jotwell" --help-folder)
[[ "$(realpath -m "$found")" == "$(realpath "$prefix/share/jotwell/help")" ]] \
    || fail "the installed program looks for its help in '$found'"
answer=$(run "$prefix/bin/jotwell" --version) || fail "--version failed"
[[ "$answer" == "jotwell $version" ]] || fail "--version says '$answer'"
run "$prefix/bin/jotwell" --help | grep -q -- '--version' || fail "--help lists no options"
[[ -z "$(ls -A "$home")" ]] || fail "--help or --version wrote into the home folder: $(find "$home" | tr '\n' ' ')"

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed tree in order"
