#!/usr/bin/env bash
# Installs what is missing, builds, starts the local server with the demo
# account set on 127.0.0.1:8035 and opens the client.
source "$(dirname "$0")/scripts/common.sh"
lark_install_packages
lark_build
DATA="${LARK_DATA:-$LARK_ROOT/data}"
if [[ ! -d "$DATA" ]]; then
    "$LARK_BUILD/server/larksrv" --init "$DATA" || true
fi
"$LARK_BUILD/server/larksrv" --data "$DATA" --port 8035 &
SRV=$!
trap 'kill $SRV 2>/dev/null || true' EXIT
"$LARK_BUILD/app/lark"
