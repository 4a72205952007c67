#!/usr/bin/env bash
# Installs what is needed, builds the client and runs it on the demo data, logged on to the demo
# lobby on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DTAV_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/bin/demodata ]; then build/bin/demodata build/data; fi

# The demo lobby in the background, on the port and with the handshake constant of the client's
# options (test mode: [Generel] Test, Server, Ports); it ends with the client.
options=build/install/Tavaline/Options.ini
[ -f "$options" ] || options=data/Options/Logon.ini
port=$(sed -n 's/^Ports=\([0-9]*\).*/\1/p' "$options" | head -n 1)
build/bin/demolobby --port "${port:-9999}" --options "$options" &
demo_lobby=$!
trap 'kill "$demo_lobby" 2>/dev/null || true' EXIT
build/bin/Tavaline "$@"
