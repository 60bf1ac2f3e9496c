#!/usr/bin/env bash
# ws.sh start|stop DIR
#
# The scripted WebSocket server of ws_server.py, ws and wss, with a test CA and a
# leaf for 127.0.0.1 made in DIR. DIR/env gives WS_URL, WSS_URL and SSL_CERT_FILE.
# stop ends only the process in DIR's pid file, and only when it is this
# script's server on DIR.
set -euo pipefail
name=ws
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

script=$(cd "$(dirname "$0")" && pwd)/ws_server.py
home=$dir
pidfile=$dir/ws.pid

server_matches() {
    local args
    args=$(tr '\0' '\n' < "/proc/$1/cmdline" 2>/dev/null) || return 1
    grep -qxF -- "$script" <<< "$args" && grep -qxF -- "$dir" <<< "$args"
}

stop() {
    stop_server
    rm -f "$dir/env"
}

start() {
    stop
    rm -f "$dir/env" "$dir/env.new"
    make_certificates
    start_python_server "$script"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
