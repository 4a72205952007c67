#!/usr/bin/env bash
# Installs what is needed, builds only the client's targets in a build folder of their own
# (no tests, no benchmarks), assembles the program folder and runs the client from it on the
# demo data, with the demo lobby beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-client -DTAV_SANITIZE=OFF -DTAV_TESTS=OFF -DTAV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-client --target client_folder demolobby -j"$(nproc)"
folder=build-client/install/Tavaline

# The demo lobby in the background, on the port and with the handshake constant of the client's
# options (test mode: [Generel] Test, Server, Ports); its event lines go to its log, not into
# the client's terminal, and it ends with the client. What the options window sends the server
# to keep (its switches, the face) it keeps in a file of its own, for the next run.
options=$folder/Options.ini
[ -f "$options" ] || options=data/Options/Logon.ini
port=$(sed -n 's/^Ports=\([0-9]*\).*/\1/p' "$options" | head -n 1)
build-client/bin/demolobby --port "${port:-9999}" --options "$options" --log build-client/demolobby.log \
    --keep build-client/demolobby-kept.txt &
demo_lobby=$!
trap 'kill "$demo_lobby" 2>/dev/null || true' EXIT
(cd "$folder" && ./Tavaline "$@")
