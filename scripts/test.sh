#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UBSan, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A compiler warning in our code fails the run (TAV_WERROR).
cmake -S . -B build -DTAV_SANITIZE=ON -DTAV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# Tests get their own home and XDG folders; the few real-window tests share one Xvfb.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
       XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd build
# junit.xml keeps each test's time: bash scripts/test-times.sh build/junit.xml
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --output-junit junit.xml -j"$(nproc)" "$@"
