#!/usr/bin/env bash
# tls.sh start|stop DIR
#
# The python ssl servers of tls_servers.py, with a test CA, a leaf naming only
# 127.0.0.1 and a client identity (client.p12) made in DIR. DIR/env gives
# CLIENT_CERT_URL, IP_ONLY_URL, IP_ONLY_PORT, SSL_CERT_FILE, CLIENT_P12 and
# CLIENT_P12_PASSWORD. stop ends only the process in DIR's pid file, and only
# when it is this script's server on DIR.
set -euo pipefail
name=tls
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

script=$(cd "$(dirname "$0")" && pwd)/tls_servers.py
pidfile=$dir/tls.pid

own_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    local args
    args=$(tr '\0' '\n' < "/proc/$pid/cmdline" 2>/dev/null) || return 1
    grep -qxF -- "$script" <<< "$args" && grep -qxF -- "$dir" <<< "$args" || return 1
    echo "$pid"
}

stop() {
    local pid
    if pid=$(own_pid); then
        end_process "$pid" tls.sh || return 1
    fi
    rm -f "$pidfile" "$dir/env"
}

make_certificates() {
    [ -f "$dir/client.p12" ] && return 0
    local k=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${k[@]}" -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 30 -subj /CN=yat-tls-test-ca 2>/dev/null
    openssl req "${k[@]}" -keyout "$dir/leaf.key" -out "$dir/leaf.csr" -subj /CN=127.0.0.1 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1\n' > "$dir/leaf.ext"
    openssl x509 -req -in "$dir/leaf.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
        -out "$dir/leaf.pem" -days 30 -extfile "$dir/leaf.ext" 2>/dev/null
    openssl req "${k[@]}" -keyout "$dir/client.key" -out "$dir/client.csr" -subj /CN=yat-test-client 2>/dev/null
    printf 'extendedKeyUsage=clientAuth\n' > "$dir/client.ext"
    openssl x509 -req -in "$dir/client.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
        -out "$dir/client.pem" -days 30 -extfile "$dir/client.ext" 2>/dev/null
    openssl rand -hex 12 > "$dir/client.password"
    openssl pkcs12 -export -inkey "$dir/client.key" -in "$dir/client.pem" -out "$dir/client.p12" \
        -passout "file:$dir/client.password"
    chmod 0600 "$dir"/*.key "$dir/client.password" "$dir/client.p12"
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
