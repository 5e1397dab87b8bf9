#!/bin/sh
# CPU a program takes when nobody touches it: under a virtual screen (Xvfb),
# no sound card, then the process's CPU time (user + system of all its
# threads, from /proc) over consecutive windows of a few seconds, in per cent
# of one core, and its wake-ups per second (voluntary context switches of
# all its threads, including those started and ended within a window's
# edges only as far as /proc still shows them).
#
# Cantorix (the default) starts on a fresh data folder and its first start's
# windows are answered with Return; the first window begins when the home
# screen shows. An anchor program is measured the same way from its start:
#   IDLE_PROGRAM="solfege" bench/idle_cpu.sh
#   IDLE_PROGRAM="musescore3" bench/idle_cpu.sh
# With IDLE_JACK=1 a JACK server on the dummy driver (IDLE_JACK_FRAMES
# frames a period, 128 by default, 48 kHz) runs beside it, the program's
# sound and MIDI go through JACK, and the JACK clients other than the
# server's own are listed at the end (from the server's log).
# IDLE_DISPLAY chooses the Xvfb display (else :270 + PID mod 10).
# Usage: bench/idle_cpu.sh [build dir] [windows] [seconds per window]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/tools/mainwindow.sh"
build="${1:-$root/build-rel}"
windows="${2:-6}"
seconds="${3:-10}"
program="${IDLE_PROGRAM:-$build/bin/cantorix}"
own=0
[ -n "${IDLE_PROGRAM:-}" ] || own=1
[ $own -eq 0 ] || [ -x "$program" ] || { echo "idle_cpu: $program is not built" >&2; exit 1; }
data="$(mktemp -d)"
display="${IDLE_DISPLAY:-:$((270 + $$ % 10))}"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
jackd_pid=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT INT TERM
sleep 1

export DISPLAY="$display" CANTORIX_SHARED_DIR="$data" HOME="$data"
unset QT_QPA_PLATFORM
if [ "${IDLE_JACK:-0}" = 1 ]; then
    export JACK_DEFAULT_SERVER="cxidle$$" CANTORIX_MIDI_API=jack
    unset CANTORIX_AUDIO
    jackd -n "$JACK_DEFAULT_SERVER" -v --no-realtime -d dummy -r 48000 -p "${IDLE_JACK_FRAMES:-128}" \
        >"$data/jackd.log" 2>&1 &
    jackd_pid=$!
    jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1 || { echo "idle_cpu: jackd did not start" >&2; exit 1; }
    case "$program" in
    *musescore* | *mscore*)
        # MuseScore's own preferences: JACK audio and MIDI instead of PortAudio.
        mkdir -p "$data/.config/MuseScore"
        printf '[application]\nstartup\\firstStart=false\nstartup\\showStartCenter=false\n[io]\njack\\useJackAudio=true\njack\\useJackMIDI=true\nportAudio\\usePortAudio=false\nalsa\\useAlsaAudio=false\npulseAudio\\usePulseAudio=false\n' \
            >"$data/.config/MuseScore/MuseScore3.ini"
        ;;
    esac
else
    export CANTORIX_AUDIO=null
fi
# shellcheck disable=SC2086
$program >/dev/null 2>&1 &
app=$!

if [ $own -eq 1 ]; then
    cx_find_main_window idle_cpu
    i=0
    while [ $i -lt 12 ]; do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -v "^$main\$" || true); do
            xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
        done
        sleep 0.5
        i=$((i + 1))
    done
else
    # An anchor: its windows come up untouched.
    sleep "${IDLE_SETTLE:-15}"
fi
# The pointer away from the window, as a user who looks elsewhere.
xdotool mousemove 1279 1023 2>/dev/null || true

ticks="$(getconf CLK_TCK)"
# The process's own and its children's (a launcher script's program).
pids() { echo "$app"; pgrep -P "$app" 2>/dev/null || true; }
cpu() {
    for p in $(pids); do awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || true; done | awk '{s += $1} END {print s + 0}'
}
switches() {
    for p in $(pids); do cat /proc/"$p"/task/*/status 2>/dev/null || true; done |
        awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}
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
        'BEGIN { printf "idle %3d s: CPU %6.3f %%  wake-ups %7.1f/s\n", e, 100 * (c1 - c0) / t / s, (s1 - s0) / s }'
    w=$((w + 1))
done
if [ "${IDLE_JACK:-0}" = 1 ]; then
    # The server's log names every client that opened (none closed while idle).
    clients="$(sed -n 's/.*ClientExternalOpen: .*name = //p' "$data/jackd.log" | grep -v -E '^(lsp|wait)$' || true)"
    echo "JACK clients opened: $(echo "$clients" | grep -c . || true) ($(echo $clients))"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=""
