#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
# Chromium renders the HTML exports in their test (only tests need it).
bash scripts/setup.sh chromium
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600
