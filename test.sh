#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Extra arguments go to ctest, e.g. ./test.sh -L platform
source "$(dirname "$0")/scripts/common.sh"
lark_install_packages
lark_build
export QT_QPA_PLATFORM=offscreen
cd "$LARK_BUILD"
ctest --output-on-failure --timeout 600 -j "${LARK_JOBS:-$(nproc)}" "$@"
