#!/usr/bin/env bash
# CPU used by an idle Jotwell (grabbing on, nothing copied) over 20 seconds,
# on a private Xvfb. Limit: under 0.5% of one core.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
mkdir -p "$work/config/jotwell" "$work/run" && chmod 700 "$work/run"
printf '[Settings]\nClipboard%%20GrabMode=2\n' > "$work/config/jotwell/jotwell.ini"
DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run HOME=$work QT_QPA_PLATFORM=xcb "$exe" >/dev/null 2>&1 & app=$!
sleep 3
ticks=$(getconf CLK_TCK)
read -r -a s1 < "/proc/$app/stat"; t1=$(( ${s1[13]} + ${s1[14]} ))
sleep 20
read -r -a s2 < "/proc/$app/stat"; t2=$(( ${s2[13]} + ${s2[14]} ))
awk -v d=$((t2 - t1)) -v hz="$ticks" 'BEGIN { printf "idle CPU: %.3f%% of one core over 20 s (limit 0.5%%)\n", 100 * d / hz / 20 }'
