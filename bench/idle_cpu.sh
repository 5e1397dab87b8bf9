#!/bin/sh
# CPU the program takes on its home screen when nobody touches it: Cantorix
# on a fresh data folder under a virtual screen (Xvfb), the first start's
# windows answered with Return, then the process's CPU time (user + system,
# from /proc) over consecutive windows of a few seconds, in per cent of one
# core, and its wake-ups (voluntary context switches) per second.
# Usage: bench/idle_cpu.sh [build dir] [windows] [seconds per window]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-rel}"
windows="${2:-6}"
seconds="${3:-10}"
program="$build/bin/cantorix"
[ -x "$program" ] || { echo "idle_cpu: $program is not built" >&2; exit 1; }
data="$(mktemp -d)"
display=":$((270 + $$ % 10))"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT INT TERM
sleep 1

export DISPLAY="$display" CANTORIX_SHARED_DIR="$data" CANTORIX_AUDIO=null
unset QT_QPA_PLATFORM
"$program" >/dev/null 2>&1 &
app=$!

main=""
i=0
while [ -z "$main" ] && [ $i -lt 80 ]; do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
        name="$(xdotool getwindowname "$id" 2>/dev/null || true)"
        width="$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
        case "$name" in
        Cantorix*) [ "${width:-0}" -ge 900 ] && main="$id" ;;
        esac
        [ "$id" = "$main" ] || xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
    done
    [ -n "$main" ] || sleep 0.5
    i=$((i + 1))
done
[ -n "$main" ] || { echo "idle_cpu: no main window" >&2; exit 1; }
i=0
while [ $i -lt 12 ]; do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -v "^$main\$" || true); do
        xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
    done
    sleep 0.5
    i=$((i + 1))
done
# The pointer away from the window, as a user who looks elsewhere.
xdotool mousemove 1279 1023 2>/dev/null || true

ticks="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$app/status"; }
w=1
elapsed=0
while [ $w -le "$windows" ]; do
    c0="$(cpu)"
    s0="$(switches)"
    sleep "$seconds"
    c1="$(cpu)"
    s1="$(switches)"
    elapsed=$((elapsed + seconds))
    awk -v c0="$c0" -v c1="$c1" -v s0="$s0" -v s1="$s1" -v t="$ticks" -v s="$seconds" -v e="$elapsed" \
        'BEGIN { printf "idle %3d s: CPU %5.2f %%  wake-ups %6.1f/s\n", e, 100 * (c1 - c0) / t / s, (s1 - s0) / s }'
    w=$((w + 1))
done
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=""
