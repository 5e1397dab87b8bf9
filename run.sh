#!/bin/sh
# Installs what is missing, makes a Release build and starts Cantorix.
set -eu
cd "$(dirname "$0")"
tools/setup.sh run
# The administrator right is asked of polkit, which needs the action installed.
if [ "$(id -u)" -eq 0 ] && [ -d /usr/share/polkit-1/actions ]; then
    install -m 0644 resources/polkit/example.cantorix.studio.policy /usr/share/polkit-1/actions/
fi
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCX_BUILD_TESTS=OFF -DCX_BUILD_BENCH=OFF
cmake --build build-release
exec build-release/bin/cantorix "$@"
