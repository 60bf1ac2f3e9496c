#!/usr/bin/env bash
# nginx.sh start|stop DIR
#
# An nginx of the tests' own, over HTTPS on a free 127.0.0.1 port, living in DIR
# (run as root, in a folder of its own under /tmp, removed by stop, when www-data
# cannot reach DIR): its configuration, a test certificate authority and the leaf it signed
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
nginx=/usr/sbin/nginx

# Where the server's files live: DIR itself, or when www-data cannot reach DIR
# (a clone below a private folder) a folder of its own under /tmp, named in DIR/home.
set_home() {
    home=$dir
    if [ -f "$dir/home" ]; then
        home=$(cat "$dir/home")
        case "$home" in /tmp/yat-nginx-??????) ;; *) echo "nginx.sh: bad $dir/home" >&2; exit 1 ;; esac
    fi
    conf=$home/nginx.conf
    pidfile=$home/nginx.pid
}
set_home

own_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$nginx")" ] || return 1
    # The master process rewrites its title into one string:
    # "nginx: master process /usr/sbin/nginx -c CONF -p DIR".
    tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- " -c $conf -p $home" || return 1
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
            echo "nginx.sh: pid $pid did not stop" >&2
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
        -subj /CN=yat-nginx-test-ca 2>/dev/null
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

make_folders() {
    mkdir -p "$home/dav-data" "$home/temp"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R www-data:www-data "$home/dav-data" "$home/temp"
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
error_log $home/error.log warn;
events { worker_connections 64; }
http {
    access_log $home/access.log;
    client_body_temp_path $home/temp/body;
    proxy_temp_path $home/temp/proxy;
    fastcgi_temp_path $home/temp/fastcgi;
    uwsgi_temp_path $home/temp/uwsgi;
    scgi_temp_path $home/temp/scgi;
    client_max_body_size 64m;
    server {
        listen 127.0.0.1:$port ssl;
        server_name 127.0.0.1;
        ssl_certificate $home/leaf.pem;
        ssl_certificate_key $home/leaf.key;
        location /dav/ {
            alias $home/dav-data/;
            auth_basic "yat-dav";
            auth_basic_user_file $home/dav.users;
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
    [ -x "$nginx" ] || { echo "nginx.sh: $nginx is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    stop
    rm -f "$dir/env"
    chmod 0755 "$dir"
    if [ "$(id -u)" -eq 0 ] && ! runuser -u www-data -- test -r "$dir/." -a -x "$dir"; then
        home=$(mktemp -d /tmp/yat-nginx-XXXXXX)
        chmod 0755 "$home"
        echo "$home" > "$dir/home"
        set_home
    fi
    make_certificates
    make_users
    make_folders
    local attempt port
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        write_config "$port"
        : > "$home/error.log"
        if "$nginx" -c "$conf" -p "$home" 2>>"$home/error.log"; then
            for _ in $(seq 1 100); do
                if own_pid >/dev/null && accepts "$port"; then
                    write_env "$port"
                    return 0
                fi
                sleep 0.1
            done
        fi
        stop_server
        grep -q 'Address already in use' "$home/error.log" || break
    done
    echo "nginx.sh: nginx did not start; its log:" >&2
    cat "$home/error.log" >&2
    stop
    exit 1
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
