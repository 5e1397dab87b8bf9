#!/bin/sh
# Installs what is missing, makes a Release build and starts Cantorix.
set -eu
cd "$(dirname "$0")"
tools/setup.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCX_BUILD_TESTS=OFF -DCX_BUILD_BENCH=OFF
cmake --build build-release
exec build-release/bin/cantorix "$@"
