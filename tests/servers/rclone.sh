#!/usr/bin/env bash
# rclone.sh start|stop DIR
#
# "rclone serve webdav" of the tests' own, over HTTPS on a free 127.0.0.1 port,
# living wholly in DIR: a test certificate authority and the leaf it signed
# (127.0.0.1 and localhost), the user file, the log and the pid file. It serves
# DAV_DATA below /dav/ behind Basic with bcrypt (DAV_USER, DAV_PASSWORD). rclone
# ignores If-Match and If-None-Match on writes. As root it runs as www-data.
# DIR/env lists RCLONE_URL (ending "/dav/"), DAV_USER, DAV_PASSWORD, DAV_DATA
# and SSL_CERT_FILE as NAME=value lines.
#
# stop ends only the process named by DIR's pid file, and only when it is this
# rclone serving DIR.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
pidfile=$dir/rclone.pid
rclone=/usr/bin/rclone

own_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$rclone")" ] || return 1
    tr '\0' '\n' < "/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$dir/dav-data" || return 1
    echo "$pid"
}

stop() {
    local pid
    if pid=$(own_pid); then
        kill -TERM "$pid"
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "rclone.sh: pid $pid did not stop" >&2
            return 1
        fi
    fi
    rm -f "$pidfile" "$dir/env"
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

make_certificates() {
    [ -f "$dir/leaf.pem" ] && return 0
    local k=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${k[@]}" -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 30 \
        -subj /CN=yat-rclone-test-ca 2>/dev/null
    openssl req "${k[@]}" -keyout "$dir/leaf.key" -out "$dir/leaf.csr" -subj /CN=127.0.0.1 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > "$dir/leaf.ext"
    openssl x509 -req -in "$dir/leaf.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
        -out "$dir/leaf.pem" -days 30 -extfile "$dir/leaf.ext" 2>/dev/null
    chmod 0600 "$dir/ca.key" "$dir/leaf.key"
}

make_users() {
    dav_user=dav-user
    dav_password=$(openssl rand -hex 12)
    htpasswd -cbB -C 5 "$dir/dav.users" "$dav_user" "$dav_password" 2>/dev/null
    chmod 0644 "$dir/dav.users"
}

write_env() {
    local port=$1 env=$dir/env
    cat > "$env.new" <<EOF
RCLONE_URL=https://127.0.0.1:$port/dav/
SSL_CERT_FILE=$dir/ca.pem
DAV_USER=$dav_user
DAV_PASSWORD=$dav_password
DAV_DATA=$dir/dav-data
EOF
    chmod 0600 "$env.new"
    mv "$env.new" "$env"
}

accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
    [ -x "$rclone" ] || { echo "rclone.sh: $rclone is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    stop
    rm -f "$dir/env"
    chmod 0755 "$dir"
    make_certificates
    make_users
    mkdir -p "$dir/dav-data" "$dir/cache"
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R www-data:www-data "$dir/dav-data" "$dir/cache"
        chown www-data:www-data "$dir/leaf.key"
        if ! runuser -u www-data -- test -r "$dir/." -a -x "$dir"; then
            echo "rclone.sh: www-data cannot reach $dir (every folder above it needs o+x)" >&2
            exit 1
        fi
        # setpriv runs rclone in its own place, so the pid below is rclone's.
        as=(setpriv --reuid=www-data --regid=www-data --clear-groups)
    fi
    local attempt port pid
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        : > "$dir/rclone.log"
        # Detached from the caller's pipes, so that CTest does not wait for it.
        XDG_CACHE_HOME=$dir/cache RCLONE_CONFIG=/dev/null setsid "${as[@]}" "$rclone" serve webdav "$dir/dav-data" \
            --addr "127.0.0.1:$port" --baseurl /dav --htpasswd "$dir/dav.users" \
            --cert "$dir/leaf.pem" --key "$dir/leaf.key" \
            >>"$dir/rclone.log" 2>&1 </dev/null &
        pid=$!
        echo "$pid" > "$pidfile"
        for _ in $(seq 1 100); do
            if ! kill -0 "$pid" 2>/dev/null; then break; fi
            if own_pid >/dev/null && accepts "$port"; then
                write_env "$port"
                return 0
            fi
            sleep 0.1
        done
        stop
        grep -q 'address already in use' "$dir/rclone.log" || break
    done
    echo "rclone.sh: rclone did not start; its log:" >&2
    cat "$dir/rclone.log" >&2
    exit 1
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
