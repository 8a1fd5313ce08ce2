#!/usr/bin/env bash
# A private MariaDB server for the server tests.
#
#   server.sh start DIR [SCHEMA]   fresh data directory DIR/data, mariadbd on the
#                                  Unix socket DIR/mysql.sock (no TCP), user
#                                  corvenda / corvenda-test with all privileges,
#                                  SCHEMA (default: schema.sql beside this
#                                  script) loaded into the database corvenda_test
#   server.sh stop DIR             stops the server started in DIR, by its pid
#   server.sh restart DIR          stops it and starts it again on the same data;
#                                  its pings are the first connections after it
#
# Everything the server writes stays in DIR: data, socket, pid file, error log
# (DIR/error.log) and temporary files.  No option file is read (--no-defaults).
# It takes packets of up to 64 MiB (max_allowed_packet), for rows of 16 MiB
# values.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage() { echo "usage: $0 start DIR [SCHEMA] | stop DIR | restart DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
schema=${3:-$here/schema.sql}

socket=$dir/mysql.sock
pidfile=$dir/mariadbd.pid
errlog=$dir/error.log
start_wait=${CORVENDA_SERVER_WAIT:-60}

say() { echo "server.sh: $*"; }
fail() { echo "server.sh: $*" >&2; exit 1; }

show_log() {
    if [ -s "$errlog" ]; then
        echo "---- $errlog" >&2
        tail -n 60 "$errlog" >&2
        echo "----" >&2
    else
        echo "(no error log at $errlog)" >&2
    fi
}

# The pid of our server in DIR, when one runs.
server_pid() {
    local pid
    [ -s "$pidfile" ] || return 1
    pid=$(cat "$pidfile")
    case $pid in ''|*[!0-9]*) return 1 ;; esac
    kill -0 "$pid" 2>/dev/null || return 1
    # Only a mariadbd whose data directory is ours.
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "--datadir=$dir/data" || return 1
    echo "$pid"
}

stop_server() {
    local pid i
    pid=$(server_pid) || { rm -f "$pidfile"; return 0; }
    say "stopping mariadbd (pid $pid) in $dir"
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 600; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        say "mariadbd (pid $pid) did not stop within 60 s; killing it"
        kill -KILL "$pid" 2>/dev/null || true
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$pidfile" "$socket"
}

sql_root() {
    mariadb --no-defaults --socket="$socket" --user=root --default-character-set=utf8mb4 --batch "$@"
}

# mariadbd on the data directory DIR/data as it is, until it answers.
launch_server() {
    local mariadbd=mariadbd
    command -v mariadbd >/dev/null 2>&1 || mariadbd=/usr/sbin/mariadbd
    local user_opt=()
    [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
    say "starting mariadbd on $socket"
    TMPDIR=$dir/tmp "$mariadbd" --no-defaults "${user_opt[@]}" \
        --datadir="$dir/data" --socket="$socket" --pid-file="$pidfile" \
        --log-error="$errlog" --tmpdir="$dir/tmp" --skip-networking \
        --skip-name-resolve --innodb-buffer-pool-size=32M \
        --innodb-log-file-size=16M --max-connections=50 --max-allowed-packet=64M \
        </dev/null >>"$errlog" 2>&1 &
    local pid=$!

    local i
    for ((i = 0; i < start_wait * 10; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "server.sh: mariadbd exited before it answered" >&2
            show_log
            exit 1
        fi
        if mariadb-admin --no-defaults --socket="$socket" --user=root \
                --connect-timeout=2 ping >/dev/null 2>&1; then
            break
        fi
        sleep 0.1
    done
    if ! mariadb-admin --no-defaults --socket="$socket" --user=root \
            --connect-timeout=2 ping >/dev/null 2>&1; then
        echo "server.sh: mariadbd (pid $pid) did not answer on $socket within $start_wait s" >&2
        show_log
        kill -TERM "$pid" 2>/dev/null || true
        exit 1
    fi
    # mariadbd writes its pid file itself; make sure stop finds it.
    [ -s "$pidfile" ] || echo "$pid" >"$pidfile"
}

start_server() {
    for tool in mariadb-install-db mariadbd mariadb-admin mariadb; do
        command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] ||
            fail "$tool not found: run scripts/install-deps (Debian packages mariadb-server, mariadb-client)"
    done
    [ "${#socket}" -lt 108 ] || fail "socket path $socket is ${#socket} bytes; a Unix socket path must be shorter than 108"
    [ -f "$schema" ] || fail "schema $schema not found"

    # A server left over from an interrupted run in the same directory.
    stop_server

    rm -rf "$dir/data" "$dir/tmp" "$errlog" "$dir/install.log"
    mkdir -p "$dir/data" "$dir/tmp"

    local user_opt=()
    [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
    if ! TMPDIR=$dir/tmp mariadb-install-db --no-defaults "${user_opt[@]}" \
            --datadir="$dir/data" --auth-root-authentication-method=normal \
            --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1; then
        echo "server.sh: mariadb-install-db failed in $dir/data:" >&2
        tail -n 40 "$dir/install.log" >&2
        exit 1
    fi

    launch_server

    if ! sql_root <<SQL
CREATE DATABASE corvenda_test;
CREATE USER 'corvenda'@'localhost' IDENTIFIED BY 'corvenda-test';
GRANT ALL PRIVILEGES ON *.* TO 'corvenda'@'localhost';
FLUSH PRIVILEGES;
SQL
    then
        show_log
        stop_server
        fail "creating the user corvenda and the database corvenda_test failed"
    fi
    if ! sql_root corvenda_test <"$schema"; then
        stop_server
        fail "loading $schema into corvenda_test failed"
    fi
    say "mariadbd (pid $(cat "$pidfile")) ready on $socket, database corvenda_test loaded from $schema"
}

case $action in
    start) start_server ;;
    restart) stop_server; launch_server ;;
    stop) stop_server ;;
    *) usage ;;
esac
