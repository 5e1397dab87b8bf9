#!/bin/sh
# Starts Cantorix on a fresh data folder under a virtual screen (Xvfb,
# 1280x1024) and saves what a person should look at as PNG files:
#   main.png   the main window after the first start
#   home.png   the home screen of that window alone
#   exercise.png  interval identification after F5 poses a question
#   results.png   the results window after a key and the check (F8)
#   area-01.png .. area-14.png  each exercise area after a question was
#                 answered: chosen from the Exercises menu, F5, then the
#                 check (F8) on what is entered (A in interval comparison),
#                 after taps of the space bar in the clapping areas
# Usage: tools/screenshots.sh [build dir] [output dir]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/tools/mainwindow.sh"
build="${1:-$root/build-release}"
out="${2:-$root/screenshots}"
program="$build/bin/cantorix"
[ -x "$program" ] || { echo "screenshots: $program is not built" >&2; exit 1; }
mkdir -p "$out"
data="$(mktemp -d)"
display=":${CX_SCREEN:-$((90 + $$ % 10))}"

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
"$program" >"$out/cantorix.log" 2>&1 &
app=$!

cx_find_main_window screenshots
# Windows that come up once the main window shows (the first start's
# configuration wizard, page by page): answered for a few seconds.
others() { xdotool search --onlyvisible --name '.' 2>/dev/null | grep -v "^$main\$" || true; }
# Every other window answered with Return, for $1 half seconds.
answer_boxes() {
    i=0
    while [ $i -lt "$1" ]; do
        for id in $(others); do
            xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
        done
        sleep 0.5
        i=$((i + 1))
    done
}
answer_boxes 12
sleep 1
import -window root "$out/main.png"
import -window "$main" "$out/home.png"
# Interval identification from the home screen (the area's entry, then
# Begin; places inside the window as the home layout puts them at this
# size), boxes answered, then F5 asks a question.
xdotool mousemove --window "$main" 715 305 click 1
sleep 0.5
xdotool mousemove --window "$main" 879 729 click 1
answer_boxes 6
xdotool windowfocus --sync "$main" key F5 2>/dev/null || true
answer_boxes 4
import -window "$main" "$out/exercise.png"
# A key of the piano, the check (F8), then the results window (Ctrl+R).
xdotool mousemove --window "$main" 520 580 click 1
sleep 0.5
xdotool windowfocus --sync "$main" key F8 2>/dev/null || true
answer_boxes 2
xdotool windowfocus --sync "$main" key ctrl+r 2>/dev/null || true
results=""
i=0
while [ -z "$results" ] && [ $i -lt 20 ]; do
    results="$(others | head -n 1)"
    [ -n "$results" ] || sleep 0.3
    i=$((i + 1))
done
[ -n "$results" ] || { echo "screenshots: no results window" >&2; exit 1; }
sleep 0.5
import -window "$results" "$out/results.png"
xdotool windowfocus --sync "$results" key Escape 2>/dev/null || true
sleep 0.5
# A picture of one colour shows nothing.
for png in "$out/main.png" "$out/home.png" "$out/exercise.png" "$out/results.png"; do
    [ -s "$png" ] || { echo "screenshots: $png is missing" >&2; exit 1; }
    colours="$(identify -format '%k' "$png" 2>/dev/null || echo 0)"
    [ "$colours" -gt 1 ] || { echo "screenshots: $png has one colour" >&2; exit 1; }
done
# Each exercise area from the Exercises menu (its entries follow the menu's
# own order), its setup window confirmed, a question, then the answer.
order="3 2 12 1 7 10 8 5 4 11 6 13 14 9"
area=1
while [ $area -le 14 ]; do
    position=0
    i=1
    for n in $order; do
        [ "$n" -eq "$area" ] && position=$i
        i=$((i + 1))
    done
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool mousemove --window "$main" 88 11 click 1
    sleep 0.5
    # The overview entry, the separator that keys skip, then the areas.
    i=0
    while [ $i -le $position ]; do
        xdotool key Down
        i=$((i + 1))
    done
    xdotool key Return
    answer_boxes 4
    xdotool windowfocus --sync "$main" key F5 2>/dev/null || true
    answer_boxes 6
    case $area in
    3) xdotool mousemove --window "$main" 461 262 click 1 ;;   # the A button
    11) xdotool windowfocus --sync "$main" key F9 2>/dev/null || true ;;   # the check waits for the playback
    4|5|6) xdotool windowfocus --sync "$main" key space space space space 2>/dev/null || true; answer_boxes 8 ;;
    esac
    [ $area -eq 3 ] || xdotool windowfocus --sync "$main" key F8 2>/dev/null || true
    answer_boxes 3
    import -window "$main" "$out/area-$(printf %02d $area).png"
    area=$((area + 1))
done
for png in "$out"/area-*.png; do
    colours="$(identify -format '%k' "$png" 2>/dev/null || echo 0)"
    [ "$colours" -gt 1 ] || { echo "screenshots: $png has one colour" >&2; exit 1; }
done
xdotool windowfocus --sync "$main" key ctrl+q 2>/dev/null || kill "$app"
# Closing asks whether to save what was answered: Return says Yes.
i=0
while kill -0 "$app" 2>/dev/null && [ $i -lt 20 ]; do
    for id in $(others); do
        xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
    done
    sleep 0.5
    i=$((i + 1))
done
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || { echo "screenshots: cantorix ended with $status" >&2; exit 1; }
echo "screenshots: $out/main.png $out/home.png $out/exercise.png $out/results.png $out/area-01.png .. area-14.png"
