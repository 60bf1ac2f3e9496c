#!/usr/bin/env bash
# apache.sh start|stop DIR
#
# An Apache 2.4 of the tests' own, over HTTPS on a free 127.0.0.1 port, living
# wholly in DIR: its configuration, a test certificate authority and the leaf it
# signed (127.0.0.1 and localhost), user files, logs and the pid file. Run as
# root, its workers are www-data; when they cannot reach DIR the files go to a
# folder of their own under /tmp, removed by stop. It speaks h2 and http/1.1 and
# serves:
#   /hello.txt              a small text
#   /basic/secret.txt       behind Basic (BASIC_USER, BASIC_PASSWORD)
#   /digest/secret.txt      behind Digest, MD5 with qop auth (DIGEST_USER, DIGEST_PASSWORD)
#   /redirect/once          302 to /hello.txt; /redirect/twice 301 to /redirect/once
#   /redirect/cross         307, after reading the body, to /hello.txt at https://localhost:PORT (another origin)
#   /cookie/set             sets "yat-session" for /cookie; /cookie/echo answers the Cookie it got as "Cookie"
#   /dav/                   WebDAV (mod_dav_fs) behind Basic with bcrypt (DAV_USER, DAV_PASSWORD),
#                           strong digest ETags, Depth: infinity listings, its files in DAV_DATA;
#                           files of a collection "/dav/public-.../" are read without credentials
#   /redirect/to/P          302 to /P; /redirect/plain/PORT/P 302 to http://127.0.0.1:PORT/P
# DIR/env lists these names as NAME=value lines, with URL and SSL_CERT_FILE, and
# where the server's files are: SERVER_FILES (DIR, or the folder under /tmp),
# and in it ACCESS_LOG.
#
# stop ends only the process named by the pid file, and only when it is this
# Apache on this configuration.
set -euo pipefail

httpd=/usr/sbin/apache2

name=apache
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
conf() { echo "$home/apache2.conf"; }

# Our Apache on our configuration.
server_matches() {
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$httpd")" ] || return 1
    tr '\0' '\n' < "/proc/$1/cmdline" 2>/dev/null | grep -qxF -- "$(conf)"
}
set_home

# Users and passwords are made anew at each start; tests read them from DIR/env.
make_users() {
    basic_user=basic-user
    basic_password=$(openssl rand -hex 12)
    digest_user=digest-user
    digest_password=$(openssl rand -hex 12)
    digest_realm=yat-digest
    dav_user=dav-user
    dav_password=$(openssl rand -hex 12)
    htpasswd -cbB -C 5 "$home/basic.users" "$basic_user" "$basic_password" 2>/dev/null
    htpasswd -cbB -C 5 "$home/dav.users" "$dav_user" "$dav_password" 2>/dev/null
    local ha1
    ha1=$(printf '%s' "$digest_user:$digest_realm:$digest_password" | openssl md5 -r | cut -d' ' -f1)
    printf '%s:%s:%s\n' "$digest_user" "$digest_realm" "$ha1" > "$home/digest.users"
    chmod 0644 "$home/basic.users" "$home/dav.users" "$home/digest.users"
}

make_content() {
    mkdir -p "$home/htdocs/basic" "$home/htdocs/digest" "$home/htdocs/cookie" "$home/dav-data" "$home/dav-lock"
    printf 'hello from apache\n' > "$home/htdocs/hello.txt"
    printf 'basic secret\n' > "$home/htdocs/basic/secret.txt"
    printf 'digest secret\n' > "$home/htdocs/digest/secret.txt"
    printf 'cookie set\n' > "$home/htdocs/cookie/set"
    printf 'cookie echo\n' > "$home/htdocs/cookie/echo"
    if [ "$(id -u)" -eq 0 ]; then
        # The workers run as www-data: they write the DAV files and its lock database.
        chown -R www-data:www-data "$home/dav-data" "$home/dav-lock"
    fi
}

write_config() {
    local port=$1 modules=/usr/lib/apache2/modules user_lines=""
    if [ "$(id -u)" -eq 0 ]; then
        user_lines=$'User www-data\nGroup www-data'
    fi
    cat > "$home/cross.lua" <<EOF
function handle(r)
    r:requestbody()
    r.headers_out["Location"] = "https://localhost:$port/hello.txt"
    r.status = 307
    return apache2.OK
end
EOF
    cat > "$(conf)" <<EOF
ServerRoot "$home"
ServerName 127.0.0.1
PidFile "$pidfile"
DefaultRuntimeDir "$home"
Mutex file:$home default
ErrorLog "$home/error.log"
LogLevel warn
$user_lines
Listen 127.0.0.1:$port

LoadModule mpm_event_module $modules/mod_mpm_event.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule authz_user_module $modules/mod_authz_user.so
LoadModule authn_core_module $modules/mod_authn_core.so
LoadModule authn_file_module $modules/mod_authn_file.so
LoadModule auth_basic_module $modules/mod_auth_basic.so
LoadModule auth_digest_module $modules/mod_auth_digest.so
LoadModule alias_module $modules/mod_alias.so
LoadModule headers_module $modules/mod_headers.so
LoadModule mime_module $modules/mod_mime.so
LoadModule ssl_module $modules/mod_ssl.so
LoadModule socache_shmcb_module $modules/mod_socache_shmcb.so
LoadModule http2_module $modules/mod_http2.so
LoadModule dav_module $modules/mod_dav.so
LoadModule dav_fs_module $modules/mod_dav_fs.so
LoadModule lua_module $modules/mod_lua.so

StartServers 1
ServerLimit 4
ThreadsPerChild 25
MaxRequestWorkers 100
MinSpareThreads 25
MaxSpareThreads 75
KeepAliveTimeout 30
TypesConfig /etc/mime.types
# A line is written once its answer went out, which with several workers is not
# always the order the requests came in: each starts with that moment (microseconds).
LogFormat "%{begin:usec}t %h \"%r\" %>s %b %{SSL_PROTOCOL}x %H If-Match=\"%{If-Match}i\" If-None-Match=\"%{If-None-Match}i\" ETag=%{ETag}o" requests
CustomLog "$home/access.log" requests

SSLEngine on
SSLCertificateFile "$home/leaf.pem"
SSLCertificateKeyFile "$home/leaf.key"
SSLSessionCache "shmcb:$home/ssl_cache(512000)"
Protocols h2 http/1.1

DocumentRoot "$home/htdocs"
<Directory />
    Require all denied
    AllowOverride None
</Directory>
<Directory "$home/htdocs">
    Require all granted
</Directory>

<Directory "$home/htdocs/basic">
    AuthType Basic
    AuthName "yat-basic"
    AuthBasicProvider file
    AuthUserFile "$home/basic.users"
    Require valid-user
</Directory>

<Directory "$home/htdocs/digest">
    AuthType Digest
    AuthName "$digest_realm"
    AuthDigestProvider file
    AuthDigestAlgorithm MD5
    AuthDigestQop auth
    AuthDigestDomain /digest/
    AuthUserFile "$home/digest.users"
    Require valid-user
</Directory>

Redirect 302 /redirect/once /hello.txt
Redirect 301 /redirect/twice /redirect/once
# A 307 given once the request body was read, as an application would: an
# answer before the body would race the client's upload.
LuaMapHandler "^/redirect/cross\$" "$home/cross.lua"

<Location "/cookie/set">
    Header always set Set-Cookie "yat-session=s1; Path=/cookie; Secure; HttpOnly"
</Location>
<Location "/cookie/echo">
    Header echo ^Cookie$
</Location>

DavLockDB "$home/dav-lock/lockdb"
Alias /dav/ "$home/dav-data/"
<Directory "$home/dav-data">
    Dav On
    # Whole-tree listings, which Apache refuses by default: a sync pass lists the
    # planner in one request here, and collection by collection on nginx.
    DavDepthInfinity On
    FileETag Digest
    AuthType Basic
    AuthName "yat-dav"
    AuthBasicProvider file
    AuthUserFile "$home/dav.users"
    <RequireAny>
        Require valid-user
        # Pictures a test put in a collection of its own named "public-...":
        # anyone reads them, as a picture on the web is read.
        Require expr "%{REQUEST_METHOD} in {'GET', 'HEAD'} && %{REQUEST_URI} =~ m#^/dav/public-[^/]+/[^/]+\$#"
    </RequireAny>
</Directory>

# Pictures behind redirects: to another path of this server, and to plain http
# on a port of the test's own.
RedirectMatch 302 "^/redirect/to/(.*)\$" "/\$1"
RedirectMatch 302 "^/redirect/plain/([0-9]+)/(.*)\$" "http://127.0.0.1:\$1/\$2"
EOF
}

write_env() {
    local port=$1
    local env=$dir/env
    cat > "$env.new" <<EOF
URL=https://127.0.0.1:$port
PORT=$port
SSL_CERT_FILE=$home/ca.pem
BASIC_USER=$basic_user
BASIC_PASSWORD=$basic_password
DIGEST_USER=$digest_user
DIGEST_PASSWORD=$digest_password
DIGEST_REALM=$digest_realm
DAV_URL=https://127.0.0.1:$port/dav/
APACHE_URL=https://127.0.0.1:$port/dav/
DAV_USER=$dav_user
DAV_PASSWORD=$dav_password
DAV_DATA=$home/dav-data
SERVER_FILES=$home
ACCESS_LOG=$home/access.log
EOF
    chmod 0600 "$env.new"
    mv "$env.new" "$env"
}

launch() {
    write_config "$1"
    "$httpd" -f "$(conf)" -k start
}

start() {
    [ -x "$httpd" ] || { echo "apache.sh: $httpd is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    stop
    rm -f "$dir/env"
    choose_home
    make_certificates
    make_users
    make_content
    start_on_free_port "$home/error.log"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
