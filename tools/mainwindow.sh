# Sourced by the scripts that drive the program under Xvfb.
# cx_find_main_window NAME: sets main to the window named "Cantorix..." that
# is at least 900 wide, answering every other window (message boxes, the
# first start's configuration wizard, the exercise setup window) with
# Return, whose default button goes on; gives up after 40 s naming NAME.
cx_find_main_window()
{
    main=""
    cx_i=0
    while [ -z "$main" ] && [ $cx_i -lt 80 ]; do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
            name="$(xdotool getwindowname "$id" 2>/dev/null || true)"
            width="$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
            case "$name" in
            Cantorix*) [ "${width:-0}" -ge 900 ] && main="$id" ;;
            esac
            [ "$id" = "$main" ] || xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
        done
        [ -n "$main" ] || sleep 0.5
        cx_i=$((cx_i + 1))
    done
    [ -n "$main" ] || { echo "$1: no main window" >&2; exit 1; }
}
