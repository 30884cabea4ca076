#!/usr/bin/env bash
# Takes the picture of the console for the README, docs/console.png: the
# window on a virtual display of its own, after Apply has found a
# throwaway omniNames on a free loopback port. Touches neither the user's
# display, nor localhost:1900, nor the settings beside the built console.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

output=docs/console.png
missing=()
for tool in Xvfb:xvfb omniNames:omniorb-nameserver xdotool:xdotool import:imagemagick \
            convert:imagemagick; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        missing+=("${tool##*:}")
    fi
done
# Some machines carry a stand-in named convert in /usr/local/bin; the real
# one comes with ImageMagick.
if [[ ! -x /usr/bin/convert ]]; then
    missing+=(imagemagick)
fi
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "screenshot: missing Debian packages: $(printf '%s\n' "${missing[@]}" | sort -u | xargs)" >&2
    exit 1
fi

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

scratch=$(mktemp -d -t quorvel-shot.XXXXXX)
console_pid=""
throwaway_pid=""
xvfb_pid=""
clean_up() {
    for pid in "$console_pid" "$throwaway_pid" "$xvfb_pid"; do
        stop_process "$pid"
    done
    rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A virtual display on the first free number from 90 on.
display=""
for number in {90..129}; do
    if [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; then
        continue
    fi
    Xvfb ":$number" -screen 0 800x700x24 -nolisten tcp >"$scratch/xvfb.out" 2>&1 &
    xvfb_pid=$!
    for _ in {1..50}; do
        if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
            display=":$number"
            break
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -n "$display" ]]; then
        break
    fi
    stop_process "$xvfb_pid"  # lost the number to someone else: the next one
    xvfb_pid=""
done
if [[ -z "$display" ]]; then
    cat "$scratch/xvfb.out" >&2 || true
    echo "screenshot: no virtual display could be started on :90 to :129" >&2
    exit 1
fi
export DISPLAY="$display"

# A throwaway omniNames on a free loopback port.
if ! start_throwaway_omninames "$scratch/names"; then
    echo "screenshot: omniNames did not start on a loopback port" >&2
    exit 1
fi
port=$throwaway_port

# The console reads Quorvel.ini beside its executable: a copy of it in the
# scratch directory finds that omniNames.
mkdir "$scratch/console"
cp build/naming/console/quorvel "$scratch/console/"
printf '"127.0.0.1"\r\n"%s"\r\n"1.2"\r\n' "$port" >"$scratch/console/Quorvel.ini"
"$scratch/console/quorvel" >"$scratch/console.out" 2>&1 &
console_pid=$!

window=""
for _ in {1..100}; do
    window=$(xdotool search --onlyvisible --name '^NameService Test$' 2>/dev/null | head -n 1 || true)
    if [[ -n "$window" ]]; then
        break
    fi
    if ! kill -0 "$console_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [[ -z "$window" ]]; then
    cat "$scratch/console.out" >&2 || true
    echo "screenshot: the console window did not appear" >&2
    exit 1
fi
sleep 0.5

# Apply: its button sits at (24, 72) in the window, 73 by 25. The log
# gains the call to the name service when Apply has run.
log="$scratch/console/Quorvel.log"
calls_before=$(grep -c ' _is_a ' "$log" 2>/dev/null || true)
xdotool mousemove --window "$window" 60 84 click 1
applied=""
for _ in {1..100}; do
    if [[ $(grep -c ' _is_a ' "$log" 2>/dev/null || true) -gt ${calls_before:-0} ]]; then
        applied=yes
        break
    fi
    sleep 0.1
done
if [[ -z "$applied" ]] || ! grep -q ' _is_a NO_EXCEPTION' "$log"; then
    cat "$log" >&2 || true
    echo "screenshot: Apply did not find the name service on 127.0.0.1:$port" >&2
    exit 1
fi
xdotool mousemove 790 690
sleep 0.5

mkdir -p "$(dirname "$output")"
import -window "$window" png:- | /usr/bin/convert png:- -strip "$output"
echo "screenshot: wrote $output ($(/usr/bin/identify -format '%wx%h' "$output"))"
