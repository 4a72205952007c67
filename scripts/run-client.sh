#!/usr/bin/env bash
# Installs what is needed, builds the client and runs it on the demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DTAV_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/bin/demodata ]; then build/bin/demodata build/data; fi
exec build/bin/Tavaline "$@"
