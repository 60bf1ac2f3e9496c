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
# stop ends only the process named by DIR's pid file, and only when it is this
# rclone serving DIR.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
rclone=/usr/bin/rclone

# Where the server's files live: DIR itself, or when www-data cannot reach DIR
# (a clone below a private folder) a folder of its own under /tmp, named in DIR/home.
set_home() {
    home=$dir
    if [ -f "$dir/home" ]; then
        home=$(cat "$dir/home")
        case "$home" in /tmp/yat-rclone-??????) ;; *) echo "rclone.sh: bad $dir/home" >&2; exit 1 ;; esac
    fi
    pidfile=$home/rclone.pid
}
set_home

own_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$rclone")" ] || return 1
    tr '\0' '\n' < "/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$home/dav-data" || return 1
    echo "$pid"
}

stop_server() {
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
    rm -f "$pidfile"
}

stop() {
    stop_server
    rm -f "$dir/env"
    if [ "$home" != "$dir" ]; then
        rm -rf "$home"
        rm -f "$dir/home"
        set_home
    fi
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

make_certificates() {
    [ -f "$home/leaf.pem" ] && return 0
    local k=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${k[@]}" -keyout "$home/ca.key" -out "$home/ca.pem" -days 30 \
        -subj /CN=yat-rclone-test-ca 2>/dev/null
    openssl req "${k[@]}" -keyout "$home/leaf.key" -out "$home/leaf.csr" -subj /CN=127.0.0.1 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > "$home/leaf.ext"
    openssl x509 -req -in "$home/leaf.csr" -CA "$home/ca.pem" -CAkey "$home/ca.key" -CAcreateserial \
        -out "$home/leaf.pem" -days 30 -extfile "$home/leaf.ext" 2>/dev/null
    chmod 0600 "$home/ca.key" "$home/leaf.key"
}

make_users() {
    dav_user=dav-user
    dav_password=$(openssl rand -hex 12)
    htpasswd -cbB -C 5 "$home/dav.users" "$dav_user" "$dav_password" 2>/dev/null
    chmod 0644 "$home/dav.users"
}

write_env() {
    local port=$1 env=$dir/env
    cat > "$env.new" <<EOF
RCLONE_URL=https://127.0.0.1:$port/dav/
SSL_CERT_FILE=$home/ca.pem
DAV_USER=$dav_user
DAV_PASSWORD=$dav_password
DAV_DATA=$home/dav-data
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
    if [ "$(id -u)" -eq 0 ] && ! runuser -u www-data -- test -r "$dir/." -a -x "$dir"; then
        home=$(mktemp -d /tmp/yat-rclone-XXXXXX)
        chmod 0755 "$home"
        echo "$home" > "$dir/home"
        set_home
    fi
    make_certificates
    make_users
    mkdir -p "$home/dav-data" "$home/cache"
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R www-data:www-data "$home/dav-data" "$home/cache"
        chown www-data:www-data "$home/leaf.key"
        # setpriv runs rclone in its own place, so the pid below is rclone's.
        as=(setpriv --reuid=www-data --regid=www-data --clear-groups)
    fi
    local attempt port pid
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        : > "$home/rclone.log"
        # Detached from the caller's pipes, so that CTest does not wait for it.
        XDG_CACHE_HOME=$home/cache RCLONE_CONFIG=/dev/null setsid "${as[@]}" "$rclone" serve webdav "$home/dav-data" \
            --addr "127.0.0.1:$port" --baseurl /dav --htpasswd "$home/dav.users" \
            --cert "$home/leaf.pem" --key "$home/leaf.key" \
            >>"$home/rclone.log" 2>&1 </dev/null &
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
        stop_server
        grep -q 'address already in use' "$home/rclone.log" || break
    done
    echo "rclone.sh: rclone did not start; its log:" >&2
    cat "$home/rclone.log" >&2
    stop
    exit 1
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
