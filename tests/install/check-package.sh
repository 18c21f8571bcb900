#!/usr/bin/env bash
# As root only (exit 77: skipped): makes the Debian package from a built tree,
# installs it with apt-get, runs the installed program, and removes and purges
# it again; every path the package brought must be gone afterwards, except
# folders other packages own as well.
set -uo pipefail
build=${1:?build folder}
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' jotwell 2>/dev/null | grep -q "install ok installed"; then
    echo "SKIP: a jotwell package is installed on this machine already; it is left alone"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; dpkg --purge jotwell >/dev/null 2>&1; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >cpack.log 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/jotwell_*_amd64.deb 2>/dev/null | head -1)
[[ "$(basename "${deb:-none}")" == "jotwell_1.0.0_amd64.deb" ]] || fail "no jotwell_1.0.0_amd64.deb: $(ls "$work")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in qt6-qpa-plugins libqt6sql6-sqlite libqt6widgets6 libqt6network6 libc6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb -f "$deb" Section)" == editors ]] || fail "section is not editors"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt-get install"; }
mapfile -t files < <(dpkg -L jotwell)
[[ "$(/usr/bin/jotwell --version)" == "jotwell 1.0.0" ]] || fail "/usr/bin/jotwell --version"
[[ "$(env -u JOTWELL_HELP_DIR /usr/bin/jotwell --help-folder)" == /usr/share/jotwell/help ]] || fail "help not found from /usr/bin"
[[ -s /usr/share/jotwell/help/jotwell.qhc ]] || fail "help collection not installed"
# What the help engine may write beside the collection when run as root.
mkdir -p /usr/share/jotwell/help/.jotwell/fts && touch /usr/share/jotwell/help/.jotwell/fts/index

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq jotwell >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq jotwell >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
left=()
for f in "${files[@]}"; do
    [[ -e "$f" || -L "$f" ]] || continue
    # A shared folder (/usr/share/applications, ...) stays for its other owners.
    [[ -d "$f" ]] && dpkg -S "$f" >/dev/null 2>&1 && continue
    left+=("$f")
done
[[ -e /usr/share/jotwell ]] && left+=(/usr/share/jotwell)
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
echo "package installed, run and removed without a trace (${#files[@]} paths)"
