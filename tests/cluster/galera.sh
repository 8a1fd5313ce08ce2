#!/usr/bin/env bash
# A private MariaDB Galera cluster on this machine, for the cluster tests.
#
#   galera.sh start DIR [N]   N nodes (default 3), each a mariadbd with the
#                             Galera provider, its own option file
#                             DIR/nodeK/my.cnf, data DIR/nodeK/data, Unix
#                             socket DIR/nodeK/mysql.sock and a TCP port on
#                             127.0.0.1; the user corvenda / corvenda-test
#                             with all privileges and the database
#                             corvenda_cluster, on every node
#   galera.sh stop DIR        stops every node started in DIR, by its pid
#                             (SIGTERM, SIGKILL after 20 s), with what it
#                             started (state transfer scripts, rsync)
#   galera.sh kill DIR K      kills node K (SIGKILL, by its pid), as a crash
#   galera.sh join DIR K      starts node K again, into the running cluster,
#                             and waits until it is synced
#   galera.sh status DIR      prints each node's pid and wsrep state
#
# DIR/ports has one line per node: "K SQL_PORT SOCKET GALERA_PORT IST_PORT
# SST_PORT", the ports free when the cluster was started.  Everything a node
# writes stays in DIR: data, socket, pid files, error log (DIR/nodeK/error.log)
# and temporary files.
#
# Started by root, the nodes run as the user mysql (mariadbd --user=mysql),
# so that the rsync state transfer, which runs as the node's user, may write
# the joiner's data directory (an rsync daemon started as root drops to
# nobody).  Exit status 77 means that this machine cannot run a cluster
# (no galera-4, no user mysql, DIR not reachable by it): a caller may skip.
set -euo pipefail

usage() { echo "usage: $0 start DIR [N] | stop DIR | kill DIR K | join DIR K | status DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
provider=${CORVENDA_GALERA_PROVIDER:-/usr/lib/galera/libgalera_smm.so}
start_wait=${CORVENDA_CLUSTER_WAIT:-120}

say() { echo "galera.sh: $*"; }
fail() { echo "galera.sh: $*" >&2; exit 1; }
cannot() { echo "galera.sh: cannot run a cluster here: $*" >&2; exit 77; }

mariadbd=mariadbd
command -v mariadbd >/dev/null 2>&1 || mariadbd=/usr/sbin/mariadbd

node_dir() { echo "$dir/node$1"; }
node_count() { [ -s "$dir/ports" ] && wc -l <"$dir/ports" || echo 0; }
# Field F (2: SQL port, 3: socket, 4: Galera port, 5: IST, 6: SST) of node K.
node_field() { awk -v k="$1" -v f="$2" '$1 == k { print $f }' "$dir/ports"; }

show_log() {
    local log
    log=$(node_dir "$1")/error.log
    if [ -s "$log" ]; then
        echo "---- $log" >&2
        tail -n 40 "$log" >&2
        echo "----" >&2
    else
        echo "(no error log at $log)" >&2
    fi
}

# The pid of node K when it runs: the pid recorded at its start, only while
# that process is a mariadbd of this node's option file.
node_pid() {
    local pidfile pid
    pidfile=$(node_dir "$1")/node.pid
    [ -s "$pidfile" ] || return 1
    pid=$(cat "$pidfile")
    case $pid in '' | *[!0-9]*) return 1 ;; esac
    kill -0 "$pid" 2>/dev/null || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null |
        grep -q -- "--defaults-file=$(node_dir "$1")/my.cnf" || return 1
    echo "$pid"
}

wait_gone() {
    local pid=$1 tenths=$2 i
    for ((i = 0; i < tenths; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# An rsync daemon of a state transfer that an interrupted run left behind
# (its pid file is in the joiner's data directory).
stop_rsync_daemon() {
    local pidfile pid
    pidfile=$(node_dir "$1")/data/rsync_sst.pid
    [ -s "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    case $pid in '' | *[!0-9]*) return 0 ;; esac
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "rsync.*$(node_dir "$1")/"; then
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 50 || true
    fi
}

# The processes a node started (its state transfer scripts and their rsync),
# deepest first: they outlive a node that is killed.
descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        descendants "$child"
        echo "$child"
    done
}

# Ends what is left of a node's processes PIDS: only a process of this
# cluster's directory, by its pid.
kill_leftovers() {
    local pid
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null || continue
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "$dir/" || continue
        kill -KILL "$pid" 2>/dev/null || true
    done
    for pid in "$@"; do wait_gone "$pid" 50 || true; done
}

# Stops node K: SIGTERM and GRACE tenths of a second to shut down, then
# SIGKILL (a joiner waiting for its state transfer ignores SIGTERM).
# GRACE 0 kills it at once, for the data that is thrown away.
stop_node() {
    local k=$1 grace=$2 pid children
    if pid=$(node_pid "$k"); then
        children=$(descendants "$pid")
        if [ "$grace" -gt 0 ]; then
            say "stopping node $k (pid $pid)"
            kill -TERM "$pid" 2>/dev/null || true
        fi
        if ! wait_gone "$pid" "$grace"; then
            [ "$grace" -eq 0 ] || say "node $k (pid $pid) did not stop within $((grace / 10)) s; killing it"
            [ "$grace" -gt 0 ] || say "killing node $k (pid $pid), left from an earlier run"
            kill -KILL "$pid" 2>/dev/null || true
            wait_gone "$pid" 100 || true
        fi
        # shellcheck disable=SC2086
        kill_leftovers $children
    fi
    stop_rsync_daemon "$k"
    rm -f "$(node_dir "$k")/node.pid"
}

kill_node() {
    local k=$1 pid children
    pid=$(node_pid "$k") || fail "node $k does not run in $dir"
    children=$(descendants "$pid")
    say "killing node $k (pid $pid)"
    kill -KILL "$pid"
    wait_gone "$pid" 100 || fail "node $k (pid $pid) still runs after SIGKILL"
    # shellcheck disable=SC2086
    kill_leftovers $children
    rm -f "$(node_dir "$k")/node.pid"
}

# A galera.sh start or join of DIR that still runs (its caller was killed)
# would go on starting nodes: it is ended first.
stop_other_script() {
    local pidfile=$dir/galera.pid pid
    [ -s "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    case $pid in '' | *[!0-9]*) return 0 ;; esac
    if [ "$pid" != "$$" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "galera.sh .* $dir"; then
        say "ending galera.sh (pid $pid) of an earlier run"
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 50 || true
    fi
    rm -f "$pidfile"
}

# Every node of DIR, the last first: the first node is the one a new
# cluster starts from, so it goes last.
stop_cluster() {
    local grace=$1 k n=0 d
    stop_other_script
    for d in "$dir"/node*; do
        [ -d "$d" ] || continue
        k=${d##*/node}
        case $k in '' | *[!0-9]*) continue ;; esac
        [ "$k" -gt "$n" ] && n=$k
    done
    for ((k = n; k >= 1; k--)); do stop_node "$k" "$grace"; done
}

sql_node() {
    local k=$1
    shift
    mariadb --no-defaults --socket="$(node_field "$k" 3)" --user=root --batch --skip-column-names \
        --connect-timeout=2 "$@"
}

status_value() {
    sql_node "$1" -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | awk '{ print $2 }'
}

# Waits until node K is ready (wsrep_ready=ON, Synced) in a cluster of SIZE.
wait_synced() {
    local k=$1 size=$2 pid i ready state members
    pid=$(cat "$(node_dir "$k")/node.pid")
    for ((i = 0; i < start_wait * 5; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "galera.sh: node $k (pid $pid) exited before it was synced" >&2
            show_log "$k"
            return 1
        fi
        ready=$(status_value "$k" wsrep_ready)
        state=$(status_value "$k" wsrep_local_state_comment)
        members=$(status_value "$k" wsrep_cluster_size)
        if [ "$ready" = ON ] && [ "$state" = Synced ] && [ "$members" = "$size" ]; then
            return 0
        fi
        sleep 0.2
    done
    echo "galera.sh: node $k (pid $pid) not synced in a cluster of $size within $start_wait s" \
        "(wsrep_ready=$ready, state=$state, cluster size=$members)" >&2
    show_log "$k"
    return 1
}

# 4 * N free TCP ports in one block (SQL, Galera, IST and SST of each node),
# none of them bound or connected now.
pick_ports() {
    local n=$1 try base p used ok
    used=$(ss -Htan 2>/dev/null | awk '{ n = split($4, a, ":"); print a[n] }' | sort -u)
    for ((try = 0; try < 50; try++)); do
        base=$((20000 + (RANDOM * 32768 + RANDOM) % 30000))
        ok=1
        for ((p = base; p < base + 4 * n; p++)); do
            if grep -qx "$p" <<<"$used"; then ok=0; break; fi
        done
        [ "$ok" -eq 1 ] && { echo "$base"; return 0; }
    done
    return 1
}

write_config() {
    local k=$1 n=$2 base=$3 nd members="" j
    nd=$(node_dir "$k")
    for ((j = 1; j <= n; j++)); do
        members+="${members:+,}127.0.0.1:$((base + 4 * (j - 1) + 1))"
    done
    local sql=$((base + 4 * (k - 1))) gal=$((base + 4 * (k - 1) + 1))
    local ist=$((base + 4 * (k - 1) + 2)) sst=$((base + 4 * (k - 1) + 3))
    echo "$k $sql $nd/mysql.sock $gal $ist $sst" >>"$dir/ports"
    cat >"$nd/my.cnf" <<CNF
# Node $k of the test cluster in $dir (written by galera.sh).
[mariadbd]
${run_user:+user=$run_user}
datadir=$nd/data
socket=$nd/mysql.sock
port=$sql
bind-address=127.0.0.1
pid-file=$nd/mariadbd.pid
log-error=$nd/error.log
tmpdir=$nd/tmp
skip-name-resolve
innodb-buffer-pool-size=64M
innodb-log-file-size=16M
max-connections=60
max-allowed-packet=64M
binlog-format=ROW
default-storage-engine=InnoDB
innodb-autoinc-lock-mode=2
innodb-flush-log-at-trx-commit=2
wsrep-on=ON
wsrep-provider=$provider
wsrep-cluster-name=corvenda_test_$base
wsrep-cluster-address=gcomm://$members
wsrep-node-name=node$k
wsrep-node-address=127.0.0.1:$gal
wsrep-node-incoming-address=127.0.0.1:$sql
wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$gal;ist.recv_addr=127.0.0.1:$ist;gcache.size=64M;pc.wait_prim_timeout=PT30S"
wsrep-sst-method=rsync
wsrep-sst-receive-address=127.0.0.1:$sst
wsrep-slave-threads=2
CNF
}

launch_node() {
    local k=$1 nd
    shift
    nd=$(node_dir "$k")
    rm -f "$nd/mysql.sock" "$nd/mariadbd.pid"
    TMPDIR=$nd/tmp "$mariadbd" --defaults-file="$nd/my.cnf" "$@" </dev/null >>"$nd/error.log" 2>&1 &
    echo $! >"$nd/node.pid"
}

start_cluster() {
    local n=$1 k base nd
    [ -r "$provider" ] || cannot "no Galera provider at $provider (Debian package galera-4: scripts/install-deps)"
    for tool in mariadb-install-db mariadb rsync ss; do
        command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] ||
            cannot "$tool not found (scripts/install-deps)"
    done
    [ "${#dir}" -lt 90 ] || fail "DIR $dir is too long for the Unix socket paths of its nodes"

    run_user=
    if [ "$(id -u)" -eq 0 ]; then
        id mysql >/dev/null 2>&1 || cannot "no user mysql to run the nodes as (root may not: the rsync state transfer drops to nobody)"
        run_user=mysql
    fi

    # A cluster left over from an interrupted run in the same directory.
    stop_cluster 0
    echo $$ >"$dir/galera.pid"
    rm -rf "$dir"/node* "$dir/ports"
    base=$(pick_ports "$n") || fail "found no block of $((4 * n)) free TCP ports"
    for ((k = 1; k <= n; k++)); do
        nd=$(node_dir "$k")
        mkdir -p "$nd/data" "$nd/tmp"
        write_config "$k" "$n" "$base"
    done
    if [ -n "$run_user" ]; then
        chown -R "$run_user:" "$dir"/node*
        runuser -u "$run_user" -- test -w "$(node_dir 1)/data" ||
            cannot "the user $run_user cannot write $(node_dir 1)/data (a folder above it is closed to it)"
    fi

    # Only the first node gets a fresh system database: the others take
    # the first node's data by state transfer when they join.
    nd=$(node_dir 1)
    if ! TMPDIR=$nd/tmp mariadb-install-db --defaults-file="$nd/my.cnf" --auth-root-authentication-method=normal \
            --skip-test-db --skip-name-resolve >"$nd/install.log" 2>&1; then
        echo "galera.sh: mariadb-install-db failed in $nd/data:" >&2
        tail -n 40 "$nd/install.log" >&2
        exit 1
    fi

    say "starting node 1 of $n (a new cluster) on port $(node_field 1 2), $(node_field 1 3)"
    launch_node 1 --wsrep-new-cluster
    wait_synced 1 1 || { stop_cluster 0; fail "node 1 did not start"; }
    if ! sql_node 1 <<SQL
CREATE DATABASE corvenda_cluster;
CREATE USER 'corvenda'@'localhost' IDENTIFIED BY 'corvenda-test';
CREATE USER 'corvenda'@'127.0.0.1' IDENTIFIED BY 'corvenda-test';
GRANT ALL PRIVILEGES ON *.* TO 'corvenda'@'localhost';
GRANT ALL PRIVILEGES ON *.* TO 'corvenda'@'127.0.0.1';
SQL
    then
        show_log 1
        stop_cluster 0
        fail "creating the user corvenda and the database corvenda_cluster failed"
    fi
    for ((k = 2; k <= n; k++)); do
        say "starting node $k of $n on port $(node_field "$k" 2), $(node_field "$k" 3)"
        launch_node "$k"
        wait_synced "$k" "$k" || { stop_cluster 0; fail "node $k did not join"; }
    done
    rm -f "$dir/galera.pid"
    say "cluster of $n nodes ready in $dir (ports in $dir/ports)"
}

join_node() {
    local k=$1 n
    n=$(node_count)
    { [ "$k" -ge 1 ] && [ "$k" -le "$n" ]; } || fail "no node $k in $dir"
    ! node_pid "$k" >/dev/null || fail "node $k runs already"
    stop_rsync_daemon "$k"
    say "starting node $k again, into the cluster"
    echo $$ >"$dir/galera.pid"
    launch_node "$k"
    wait_synced "$k" "$n" || fail "node $k did not join again"
    rm -f "$dir/galera.pid"
    say "node $k synced (pid $(cat "$(node_dir "$k")/node.pid"))"
}

status_cluster() {
    local k n pid
    n=$(node_count)
    for ((k = 1; k <= n; k++)); do
        if pid=$(node_pid "$k"); then
            echo "node $k pid $pid port $(node_field "$k" 2) ready=$(status_value "$k" wsrep_ready)" \
                "state=$(status_value "$k" wsrep_local_state_comment) size=$(status_value "$k" wsrep_cluster_size)"
        else
            echo "node $k down"
        fi
    done
}

case $action in
    start)
        nodes=${3:-3}
        case $nodes in '' | *[!0-9]* | 0 | 1) fail "N must be a number of at least 2" ;; esac
        start_cluster "$nodes" ;;
    stop) stop_cluster 200 ;;
    kill) [ $# -ge 3 ] || usage; kill_node "$3" ;;
    join) [ $# -ge 3 ] || usage; join_node "$3" ;;
    status) status_cluster ;;
    *) usage ;;
esac
