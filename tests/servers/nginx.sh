#!/usr/bin/env bash
# nginx.sh start|stop DIR
#
# An nginx of the tests' own, over HTTPS on a free 127.0.0.1 port, living wholly
# in DIR: its configuration, a test certificate authority and the leaf it signed
# (127.0.0.1 and localhost), the user file, logs, temporary files and the pid
# file. It serves /dav/ as WebDAV (the dav module with dav-ext for PROPFIND)
# behind Basic with bcrypt (DAV_USER, DAV_PASSWORD), its files in DAV_DATA. nginx
# ignores If-Match and If-None-Match on writes.
# DIR/env lists NGINX_URL (ending "/dav/"), DAV_USER, DAV_PASSWORD, DAV_DATA and
# SSL_CERT_FILE as NAME=value lines.
#
# stop ends only the process named by DIR's pid file, and only when it is this
# nginx on DIR's configuration.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
conf=$dir/nginx.conf
pidfile=$dir/nginx.pid
nginx=/usr/sbin/nginx

own_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$nginx")" ] || return 1
    # The master process rewrites its title into one string:
    # "nginx: master process /usr/sbin/nginx -c CONF -p DIR".
    tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- " -c $conf -p $dir" || return 1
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
            echo "nginx.sh: pid $pid did not stop" >&2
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
        -subj /CN=yat-nginx-test-ca 2>/dev/null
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

make_folders() {
    mkdir -p "$dir/dav-data" "$dir/temp"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R www-data:www-data "$dir/dav-data" "$dir/temp"
    fi
}

write_config() {
    local port=$1 user_line=""
    [ "$(id -u)" -eq 0 ] && user_line="user www-data;"
    cat > "$conf" <<EOF
load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;
$user_line
daemon on;
worker_processes 1;
pid $pidfile;
error_log $dir/error.log warn;
events { worker_connections 64; }
http {
    access_log $dir/access.log;
    client_body_temp_path $dir/temp/body;
    proxy_temp_path $dir/temp/proxy;
    fastcgi_temp_path $dir/temp/fastcgi;
    uwsgi_temp_path $dir/temp/uwsgi;
    scgi_temp_path $dir/temp/scgi;
    client_max_body_size 64m;
    server {
        listen 127.0.0.1:$port ssl;
        server_name 127.0.0.1;
        ssl_certificate $dir/leaf.pem;
        ssl_certificate_key $dir/leaf.key;
        location /dav/ {
            alias $dir/dav-data/;
            auth_basic "yat-dav";
            auth_basic_user_file $dir/dav.users;
            dav_methods PUT DELETE MKCOL COPY MOVE;
            dav_ext_methods PROPFIND OPTIONS;
            create_full_put_path on;
            dav_access user:rw group:rw all:r;
        }
    }
}
EOF
}

write_env() {
    local port=$1 env=$dir/env
    cat > "$env.new" <<EOF
NGINX_URL=https://127.0.0.1:$port/dav/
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
    [ -x "$nginx" ] || { echo "nginx.sh: $nginx is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    stop
    rm -f "$dir/env"
    chmod 0755 "$dir"
    if [ "$(id -u)" -eq 0 ] && ! runuser -u www-data -- test -r "$dir/." -a -x "$dir"; then
        echo "nginx.sh: www-data cannot reach $dir (every folder above it needs o+x)" >&2
        exit 1
    fi
    make_certificates
    make_users
    make_folders
    local attempt port
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        write_config "$port"
        : > "$dir/error.log"
        if "$nginx" -c "$conf" -p "$dir" 2>>"$dir/error.log"; then
            for _ in $(seq 1 100); do
                if own_pid >/dev/null && accepts "$port"; then
                    write_env "$port"
                    return 0
                fi
                sleep 0.1
            done
        fi
        stop
        grep -q 'Address already in use' "$dir/error.log" || break
    done
    echo "nginx.sh: nginx did not start; its log:" >&2
    cat "$dir/error.log" >&2
    exit 1
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
