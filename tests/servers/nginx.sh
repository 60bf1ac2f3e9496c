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
# stop ends only the process named by the pid file, and only when it is this
# nginx on this configuration.
set -euo pipefail

nginx=/usr/sbin/nginx
name=nginx
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The master process rewrites its title into one string:
# "nginx: master process /usr/sbin/nginx -c CONF -p HOME".
server_matches() {
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$nginx")" ] || return 1
    tr '\0' ' ' < "/proc/$1/cmdline" 2>/dev/null | grep -qF -- " -c $home/nginx.conf -p $home"
}
set_home

make_folders() {
    mkdir -p "$home/dav-data" "$home/temp"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R www-data:www-data "$home/dav-data" "$home/temp"
    fi
}

write_config() {
    local port=$1 user_line=""
    [ "$(id -u)" -eq 0 ] && user_line="user www-data;"
    cat > "$home/nginx.conf" <<EOF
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
    write_env_lines "NGINX_URL=https://127.0.0.1:$1/dav/" "SSL_CERT_FILE=$home/ca.pem" "DAV_USER=$dav_user" \
        "DAV_PASSWORD=$dav_password" "DAV_DATA=$home/dav-data"
}

launch() {
    write_config "$1"
    "$nginx" -c "$home/nginx.conf" -p "$home"
}

start() {
    [ -x "$nginx" ] || { echo "nginx.sh: $nginx is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    stop
    rm -f "$dir/env"
    choose_home
    make_certificates
    make_dav_user
    make_folders
    start_on_free_port "$home/error.log"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
