#!/usr/bin/env bash
# CPU used by an idle Jotwell (grabbing on, nothing copied) over 20 seconds,
# on a private Xvfb, in two states:
#  - just started, with its one empty document;
#  - started as "jotwell FILE1 ... FILE15" with 15 files of 10 MB (ordinary
#    lines), opened by the program as File > Open opens them. With the empty
#    document the start makes, that is 16 documents, the most the window limit
#    (set to 16 here) allows: a 16th file would be refused with a message box.
# Both wait until the program has settled (10 s, then until 2 s pass with
# almost no CPU, at most 2 minutes) before the 20 s count.
# Goal for both: under 0.5% of one core. Prints one GOAL line each, in the
# format of bench/Goal.h, and INFO lines.
# Usage: bench/idle_cpu.sh path/to/jotwell
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
app=""
xvfb=""
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
display=":$(head -n1 "$work/display")"

ticks=$(getconf CLK_TCK)
cpu_ticks() {
    local s
    read -r -a s < "/proc/$1/stat"
    echo $((s[13] + s[14]))
}

# name, then the files to open.
measure() {
    local name=$1
    shift
    local home="$work/$name"
    mkdir -p "$home/config/jotwell" "$home/run" && chmod 700 "$home/run"
    printf '[Settings]\nClipboard%%20GrabMode=2\nMax%%20Open%%20Files=16\n' > "$home/config/jotwell/jotwell.ini"
    DISPLAY=$display XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run HOME=$home QT_QPA_PLATFORM=xcb \
        "$exe" "$@" >/dev/null 2>&1 &
    app=$!
    local started=$SECONDS
    sleep 10
    local quiet=0
    for _ in $(seq 60); do
        kill -0 "$app" 2>/dev/null || break
        local a b
        a=$(cpu_ticks "$app")
        sleep 2
        b=$(cpu_ticks "$app")
        if ((b - a <= 1)); then
            quiet=1
            break
        fi
    done
    if ! kill -0 "$app" 2>/dev/null; then
        echo "GOAL $name: (failed: the program ended) | limit: 0.5 % | short"
        app=""
        return
    fi
    echo "INFO ${name}_settled: after $((SECONDS - started)) s$( ((quiet)) || echo ' (never quiet: measured anyway)')"
    local rss
    rss=$(awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$app/status")
    echo "INFO ${name}_memory: VmRSS $rss MB"
    local t1 t2
    t1=$(cpu_ticks "$app")
    sleep 20
    t2=$(cpu_ticks "$app")
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
    # With files given, the memory shows whether they were really opened.
    local note=""
    if (($# > 0 && rss < $# * 10)); then
        note=" (files not open: only $rss MB resident)"
    fi
    awk -v d=$((t2 - t1)) -v hz="$ticks" -v name="$name" -v note="$note" 'BEGIN {
        pct = 100 * d / hz / 20
        met = pct < 0.5 && note == ""
        printf "GOAL %s: %.3f %% of one core over 20 s%s | limit: 0.5 %% | ratio %.3fx (goal < 1.0x) | %s\n",
               name, pct, note, pct / 0.5, met ? "met" : "short"
    }'
}

measure idle_cpu_one_empty_document

# Ordinary prose lines of 40 to 110 characters, 10 MB a file; each file
# starts with its own line, so that no two are the same.
awk 'BEGIN {
    split("lorem ipsum dolor sit amet, consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. 12345", w, " ")
    n = length(w); r = 12345; size = 0; line = ""
    want = 40
    while (size < 10000000) {
        r = (r * 69069 + 1) % 4294967296
        line = line w[int(r / 65536) % n + 1] " "
        if (length(line) >= want) {
            print line; size += length(line) + 1; line = ""
            r = (r * 69069 + 1) % 4294967296
            want = 40 + int(r / 65536) % 71
        }
    }
}' > "$work/base.txt"
files=()
for i in $(seq 15); do
    { echo "file $i"; cat "$work/base.txt"; } > "$work/file$i.txt"
    files+=("$work/file$i.txt")
done
rm "$work/base.txt"
measure idle_cpu_16_documents_15x10MB "${files[@]}"
