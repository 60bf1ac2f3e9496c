# Sourced by a test server's script (apache.sh, nginx.sh, rclone.sh, tls.sh) with
# its command line, start|stop DIR: what starting and stopping one share. The
# script sets `name`; this sets `action` and `dir` (DIR, made, absolute). The
# script defines `server_matches PID`, true when PID is its server on its own files;
# then `set_home` places the files: DIR itself, or, run as root when www-data
# cannot reach DIR (a clone below a private folder), a folder of their own
# under /tmp, named in DIR/home and removed by stop.

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)

set_home() {
    home=$dir
    if [ -f "$dir/home" ]; then
        home=$(cat "$dir/home")
        case "$home" in "/tmp/yat-$name-"??????) ;; *) echo "$name.sh: bad $dir/home" >&2; exit 1 ;; esac
    fi
    pidfile=$home/$name.pid
}

# Called by start: moves the files under /tmp when www-data could not read them.
choose_home() {
    chmod 0755 "$dir"
    if [ "$(id -u)" -eq 0 ] && ! runuser -u www-data -- test -r "$dir/." -a -x "$dir"; then
        home=$(mktemp -d "/tmp/yat-$name-XXXXXX")
        chmod 0755 "$home"
        echo "$home" > "$dir/home"
        set_home
    fi
}

# The pid in the pid file when that process is our server.
own_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(tr -dc '0-9' < "$pidfile")
    [ -n "$pid" ] || return 1
    server_matches "$pid" || return 1
    echo "$pid"
}

# How long, in seconds, a script waits for a server to come up or go: far more
# than any honest start takes, even with several test runs sharing the machine,
# so only a server that will never get there meets it.
patience=120

# Runs COMMAND... every tenth of a second until it succeeds; fails once
# `patience` seconds passed without that.
wait_patiently() {
    local deadline=$((SECONDS + patience))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Ends process PID (which the caller checked is its own server) with SIGTERM and
# waits a bounded while for it to leave; fails when it does not.
end_process() {
    local pid=$1 who=$2
    kill -TERM "$pid"
    wait_patiently gone "$pid" && return 0
    echo "$who: pid $pid did not stop within $patience s" >&2
    return 1
}

gone() { ! kill -0 "$1" 2>/dev/null; }

stop_server() {
    local pid
    if pid=$(own_pid); then
        end_process "$pid" "$name.sh" || return 1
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

# A test CA and a leaf it signed for 127.0.0.1 and localhost, made once.
make_certificates() {
    [ -f "$home/leaf.pem" ] && return 0
    local k=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${k[@]}" -keyout "$home/ca.key" -out "$home/ca.pem" -days 30 \
        -subj "/CN=yat-$name-test-ca" 2>/dev/null
    openssl req "${k[@]}" -keyout "$home/leaf.key" -out "$home/leaf.csr" -subj /CN=127.0.0.1 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > "$home/leaf.ext"
    openssl x509 -req -in "$home/leaf.csr" -CA "$home/ca.pem" -CAkey "$home/ca.key" -CAcreateserial \
        -out "$home/leaf.pem" -days 30 -extfile "$home/leaf.ext" 2>/dev/null
    chmod 0600 "$home/ca.key" "$home/leaf.key"
}

# A user with a fresh password in $home/dav.users (bcrypt): dav_user, dav_password.
make_dav_user() {
    dav_user=dav-user
    dav_password=$(openssl rand -hex 12)
    htpasswd -cbB -C 5 "$home/dav.users" "$dav_user" "$dav_password" 2>/dev/null
    chmod 0644 "$home/dav.users"
}

# NAME=value lines, written whole before DIR/env appears.
write_env_lines() {
    local env=$dir/env
    printf '%s\n' "$@" > "$env.new"
    chmod 0600 "$env.new"
    mv "$env.new" "$env"
}

# True when process PID holds a socket listening on 127.0.0.1:PORT. That
# something accepts on the port is not enough: between choosing a port and
# binding it, another process may have taken it.
listens() {
    local pid=$1 address inode
    address=$(printf '0100007F:%04X' "$2")
    for inode in $(awk -v a="$address" '$2 == a && $4 == "0A" { print $10 }' /proc/net/tcp); do
        find "/proc/$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q . && return 0
    done
    return 1
}

env_written_or_gone() { [ -f "$dir/env" ] || gone "$1"; }

# Starts `python3 SCRIPT DIR` in a session of its own, its pid in $pidfile, and
# waits a bounded while for DIR/env (the script binds port 0 and writes the ports
# it got); when none comes, or the server ends first, shows its log and fails.
start_python_server() {
    setsid python3 "$1" "$dir" < /dev/null > "$dir/log" 2>&1 &
    echo $! > "$pidfile"
    if wait_patiently env_written_or_gone $! && [ -f "$dir/env" ]; then
        return 0
    fi
    echo "$name.sh: the server did not start; its log:" >&2
    cat "$dir/log" >&2
    stop
    exit 1
}

# Waits a bounded while until the server of the pid file listens on PORT, or on
# the port it reported when PORT is 0; sets `port`. Fails at once when the server
# ended.
wait_for_listener() {
    local wanted=$1 deadline=$((SECONDS + patience)) pid
    while ((SECONDS < deadline)); do
        if pid=$(own_pid); then
            port=$wanted
            [ "$wanted" != 0 ] || port=$(reported_port)
            [ -n "$port" ] && listens "$pid" "$port" && return 0
        elif [ -f "$pidfile" ] && gone "$(tr -dc '0-9' < "$pidfile")"; then
            return 1
        fi
        sleep 0.1
    done
    return 1
}

# Starts the server and writes DIR/env once it listens. The script defines
# `launch PORT`, which writes its configuration and starts the server with its
# messages in LOG. A server that can tell which port it got (the script defines
# `reported_port`, which prints it once the server said it) is given port 0, so
# no other process can take its port first. Others get a port that was free a
# moment ago; when another process took it before the server bound it, the
# server is started again on another one.
start_on_free_port() {
    local log=$1 attempt port
    for attempt in 1 2 3 4 5 6 7 8; do
        if declare -F reported_port > /dev/null; then port=0; else port=$(free_port); fi
        : > "$log"
        if launch "$port" 2>>"$log" && wait_for_listener "$port"; then
            write_env "$port"
            return 0
        fi
        stop_server
        grep -qi 'address already in use' "$log" || break
    done
    echo "$name.sh: $name did not start; its log:" >&2
    cat "$log" >&2
    stop
    exit 1
}
