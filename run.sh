#!/bin/sh
# Installs what is missing, makes a Release build and starts Cantorix.
# Under sudo only the installing runs as root: the build and the program run as
# the user who called sudo, whose display, sound server and data folder the
# program needs (as root it would log in "root", often without sound).
set -eu
cd "$(dirname "$0")"
here="$(pwd)"
if [ "${CX_RUN_AS_USER:-}" != "1" ]; then
    tools/setup.sh run
    # The administrator right is asked of polkit, which needs the action installed.
    if [ "$(id -u)" -eq 0 ] && [ -d /usr/share/polkit-1/actions ]; then
        install -m 0644 resources/polkit/example.cantorix.studio.policy /usr/share/polkit-1/actions/
    fi
    if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != "root" ]; then
        uid="$(id -u "$SUDO_USER")"
        home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
        exec sudo -u "$SUDO_USER" env \
            HOME="$home" USER="$SUDO_USER" LOGNAME="$SUDO_USER" PATH="$PATH" LANG="${LANG:-C.UTF-8}" \
            DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
            XAUTHORITY="${XAUTHORITY:-$home/.Xauthority}" \
            XDG_RUNTIME_DIR="/run/user/$uid" DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$uid/bus" \
            CANTORIX_SHARED_DIR="${CANTORIX_SHARED_DIR:-}" CANTORIX_AUDIO="${CANTORIX_AUDIO:-}" \
            CX_RUN_AS_USER=1 sh "$here/run.sh" "$@"
    fi
fi
# Empty values passed through sudo mean "not set".
[ -n "${CANTORIX_SHARED_DIR:-}" ] || unset CANTORIX_SHARED_DIR
[ -n "${CANTORIX_AUDIO:-}" ] || unset CANTORIX_AUDIO
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCX_BUILD_TESTS=OFF -DCX_BUILD_BENCH=OFF
cmake --build build-release
exec build-release/bin/cantorix "$@"
