#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
# Chromium renders the HTML exports in their test; the tests on a database server start
# a private PostgreSQL server of their own (only tests need either).
bash scripts/setup.sh chromium postgresql-15
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600
