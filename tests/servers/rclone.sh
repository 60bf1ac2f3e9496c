#!/usr/bin/env bash
# rclone.sh start|stop DIR
#
# "rclone serve webdav" of the tests' own, over HTTPS on a free 127.0.0.1 port,
# living in DIR (run as root, in a folder of its own under /tmp, removed by stop,
# when www-data cannot reach DIR): a test certificate authority and the leaf it signed
# (127.0.0.1 and localhost), the user file, the log and the pid file. It serves
# DAV_DATA below /dav/ behind Basic with bcrypt (DAV_USER, DAV_PASSWORD). rclone
# ignores If-Match and If-None-Match on writes. As root it runs as www-data.
# DIR/env lists RCLONE_URL (ending "/dav/"), DAV_USER, DAV_PASSWORD, DAV_DATA
# and SSL_CERT_FILE as NAME=value lines.
#
# stop ends only the process named by the pid file, and only when it is this
# rclone serving these files.
set -euo pipefail

rclone=/usr/bin/rclone
name=rclone
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

server_matches() {
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$rclone")" ] || return 1
    tr '\0' '\n' < "/proc/$1/cmdline" 2>/dev/null | grep -qxF -- "$home/dav-data"
}
set_home

write_env() {
    write_env_lines "RCLONE_URL=https://127.0.0.1:$1/dav/" "SSL_CERT_FILE=$home/ca.pem" "DAV_USER=$dav_user" \
        "DAV_PASSWORD=$dav_password" "DAV_DATA=$home/dav-data"
}

# rclone is given port 0 and says which port it got: "... started on https://127.0.0.1:PORT/dav/".
reported_port() {
    grep -o 'started on .*127\.0\.0\.1:[0-9]*' "$home/rclone.log" 2>/dev/null | tail -n 1 | sed 's/.*://'
}

# Detached from the caller's pipes, so that CTest does not wait for it; `as` is
# start's.
launch() {
    XDG_CACHE_HOME=$home/cache RCLONE_CONFIG=/dev/null setsid "${as[@]}" "$rclone" serve webdav "$home/dav-data" \
        --addr "127.0.0.1:$1" --baseurl /dav --htpasswd "$home/dav.users" \
        --cert "$home/leaf.pem" --key "$home/leaf.key" \
        >>"$home/rclone.log" 2>&1 </dev/null &
    echo $! > "$pidfile"
}

start() {
    [ -x "$rclone" ] || { echo "rclone.sh: $rclone is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    stop
    rm -f "$dir/env"
    choose_home
    make_certificates
    make_dav_user
    mkdir -p "$home/dav-data" "$home/cache"
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R www-data:www-data "$home/dav-data" "$home/cache"
        chown www-data:www-data "$home/leaf.key"
        # setpriv runs rclone in its own place, so the pid below is rclone's.
        as=(setpriv --reuid=www-data --regid=www-data --clear-groups)
    fi
    start_on_free_port "$home/rclone.log"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
