#!/bin/sh
# Installs the Debian packages that a build needs (tools/packages.txt).
# Usage: tools/setup.sh test|run
# As root it runs apt-get; otherwise it prints the one line to run and fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
want=${1:-test}
pkgs=$(awk -v w="$want" '!/^#/ && NF == 2 && ($2 == "build" || $2 == w) { print $1 }' "$here/packages.txt")
missing=""
for p in $pkgs; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections 2>/dev/null || true
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
