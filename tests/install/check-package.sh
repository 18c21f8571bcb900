#!/usr/bin/env bash
# As root only (exit 77: skipped): makes the Debian package from a built tree,
# checks it with lintian (no errors, no warnings), installs it with apt-get,
# runs the installed program and its help as root (the installed files must
# stay as dpkg installed them), and removes and purges it again; every path the
# package brought must be gone afterwards, except folders other packages own
# as well.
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
for tool in lintian Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup --test installs it)"; exit 1; }
done
work=$(mktemp -d)
pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; pids=(); }
trap 'stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; stop; dpkg --purge jotwell >/dev/null 2>&1; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >cpack.log 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/jotwell_*_amd64.deb 2>/dev/null | head -1)
[[ "$(basename "${deb:-none}")" == "jotwell_1.0.0-1_amd64.deb" ]] || fail "no jotwell_1.0.0-1_amd64.deb: $(ls "$work")"

# Errors and warnings fail; overrides the package ships are honoured.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 \
    || fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/share/doc/jotwell/copyright ./usr/share/doc/jotwell/changelog.Debian.gz ./usr/share/man/man1/jotwell.1.gz; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
# The synopsis is the program's one-line description, as --help gives it.
summary=$(sed -n 's/^JOTWELL_DESCRIPTION:STRING=//p' "$build/CMakeCache.txt" | sed 's/\.$//')
[[ "$(dpkg-deb -f "$deb" Description | head -1)" == "${summary,}" ]] \
    || fail "synopsis '$(dpkg-deb -f "$deb" Description | head -1)' is not '${summary,}'"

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

# The installed program's help, as root (who may write anywhere) on a real X
# server: Search > Find, then the dialog's Help. The help and its search index
# go to root's cache; the installed files stay as dpkg put them.
home="$work/home"
mkdir -p "$home/run" && chmod 700 "$home/run"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -1 "$work/display")"
x=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display")
"${x[@]}" openbox >/dev/null 2>&1 &
pids+=($!)
"${x[@]}" QT_QPA_PLATFORM=xcb /usr/bin/jotwell >"$work/jotwell.log" 2>&1 &
pids+=($!)
window() { "${x[@]}" timeout "${2:-15}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
main=$(window '^Jotwell$')
[[ -n "$main" ]] || fail "the installed program shows no window: $(cat "$work/jotwell.log")"
find=""
for _ in 1 2 3 4 5; do
    "${x[@]}" xdotool windowactivate --sync "$main" key --clearmodifiers ctrl+f >/dev/null 2>&1
    find=$(window '^Find Text$' 3) && [[ -n "$find" ]] && break
done
[[ -n "$find" ]] || fail "Ctrl+F opened no Find dialog"
"${x[@]}" xdotool windowactivate --sync "$find" key --clearmodifiers alt+h >/dev/null 2>&1
[[ -n "$(window '^Jotwell Help - Find Text$')" ]] || fail "the help shows no Find topic: $(cat "$work/jotwell.log")"
# The search index is written once the help is open: wait for it.
index="$home/.cache/jotwell/help/.jotwell/fts"
for _ in $(seq 100); do [[ -e "$index" ]] && break; sleep 0.2; done
[[ -e "$index" ]] || fail "no search index in the cache: $(find "$home/.cache" 2>/dev/null | tr '\n' ' ')"
stop
changed=$(dpkg --verify jotwell)
[[ -z "$changed" ]] || fail "running the help changed installed files: $changed"
extra=$(comm -13 <(printf '%s\n' "${files[@]}" | sort) <(find /usr/share/jotwell | sort))
[[ -z "$extra" ]] || fail "running the help added files to the installed tree: $extra"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq jotwell >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
# With no maintainer scripts or conffiles, remove leaves nothing to purge.
if dpkg-query -W jotwell >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq jotwell >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
fi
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
