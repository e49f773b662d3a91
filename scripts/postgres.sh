# A throw-away PostgreSQL cluster for the tests and the benches.
#
#   start_postgres <folder> <log file>
#       makes a fresh cluster in <folder> (anything there before is removed),
#       on a free loopback port, creates the database "vorak_test" and exports
#       VORAK_TEST_DATABASE_URL=postgresql://vorak@127.0.0.1:<port>/vorak_test
#       (it also lands in <folder>/url). Trust authentication, 127.0.0.1 only.
#   stop_postgres [<folder>]
#       stops it (fast) and removes its data; without a folder, the one
#       started last. Safe to call twice; start_postgres also runs it on exit.
#
# PostgreSQL refuses to run as root: as root the cluster runs as the system
# user "vorak-test" (created when missing); otherwise as the caller.

postgres_folder=""

postgres_bin() {
    local dir
    for dir in /usr/lib/postgresql/*/bin; do
        [ -x "$dir/pg_ctl" ] && echo "$dir"
    done | sort -V | tail -n 1
}

# Runs a command as the cluster's owner.
postgres_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u vorak-test -- "$@"
    else
        "$@"
    fi
}

postgres_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_postgres() {
    local folder=$1 log=$2
    local bin
    bin=$(postgres_bin)
    if [ -z "$bin" ]; then
        echo "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/pg_ctl): run scripts/setup" >&2
        return 1
    fi
    mkdir -p "$folder" "$(dirname "$log")"
    folder=$(cd "$folder" && pwd)
    stop_postgres "$folder"
    : >"$log"

    # The data folder must be reachable by the owner; a build folder under a
    # private home is not, so the data then lives in a temporary folder.
    local data="$folder/data"
    if [ "$(id -u)" -eq 0 ]; then
        id vorak-test >/dev/null 2>&1 ||
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin vorak-test
        mkdir -p "$data"
        chown vorak-test "$data"
        if ! runuser -u vorak-test -- test -w "$data"; then
            rmdir "$data"
            data=$(mktemp -d /tmp/vorak-postgres.XXXXXX)
            chown vorak-test "$data"
        fi
    else
        mkdir -p "$data"
    fi
    echo "$data" >"$folder/data-path"

    if ! postgres_as_owner "$bin/initdb" -D "$data" -U vorak -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
        >>"$log" 2>&1; then
        echo "initdb failed; its log ($log):" >&2
        cat "$log" >&2
        stop_postgres "$folder"
        return 1
    fi
    # Loopback only, and no local socket where the path would be too long for one.
    local sockets="$data"
    [ ${#data} -gt 80 ] && sockets=""
    cat >"$data/pg_hba.conf" <<EOF
local all all trust
host all all 127.0.0.1/32 trust
EOF
    # A test cluster: speed over durability.
    cat >>"$data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$sockets'
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
EOF

    local port attempt
    for attempt in 1 2 3; do
        port=$(postgres_free_port)
        # The server keeps the log file open, not our standard output, so
        # nobody waiting on our output waits for the server too.
        if postgres_as_owner "$bin/pg_ctl" start -D "$data" -w -t 30 -o "-p $port" >>"$log" 2>&1 </dev/null; then
            break
        fi
        port=""
        echo "PostgreSQL did not start (attempt $attempt)" >>"$log"
    done
    if [ -z "$port" ]; then
        echo "PostgreSQL did not start; its log ($log):" >&2
        cat "$log" >&2
        stop_postgres "$folder"
        return 1
    fi
    postgres_folder=$folder
    if ! "$bin/psql" -X -q -h 127.0.0.1 -p "$port" -U vorak -d postgres -c "CREATE DATABASE vorak_test" \
        >>"$log" 2>&1; then
        echo "Cannot create the test database; the log ($log):" >&2
        cat "$log" >&2
        stop_postgres "$folder"
        return 1
    fi
    export VORAK_TEST_DATABASE_URL="postgresql://vorak@127.0.0.1:${port}/vorak_test"
    echo "$VORAK_TEST_DATABASE_URL" >"$folder/url"
    postgres_chain_exit_trap
}

# Adds stop_postgres to whatever the caller already runs on exit.
postgres_chain_exit_trap() {
    local previous
    previous=$(trap -p EXIT)
    case "$previous" in
    *stop_postgres*) return 0 ;;
    "") trap stop_postgres EXIT ;;
    *)
        previous=${previous#trap -- \'}
        previous=${previous%\' EXIT}
        # shellcheck disable=SC2064
        trap "stop_postgres; $previous" EXIT
        ;;
    esac
}

stop_postgres() {
    local folder=${1:-$postgres_folder}
    [ -n "$folder" ] && [ -f "$folder/data-path" ] || return 0
    local data bin
    data=$(cat "$folder/data-path")
    bin=$(postgres_bin)
    if [ -n "$bin" ] && [ -f "$data/postmaster.pid" ]; then
        postgres_as_owner "$bin/pg_ctl" stop -D "$data" -m fast -w -t 30 >/dev/null 2>&1 ||
            postgres_as_owner "$bin/pg_ctl" stop -D "$data" -m immediate >/dev/null 2>&1 || true
    fi
    rm -rf "$data"
    rm -f "$folder/data-path" "$folder/url"
    [ "$folder" = "$postgres_folder" ] && postgres_folder=""
    return 0
}

# Run as a command (the test suite's fixture does): start keeps the cluster
# running after the script ends; stop ends it. Nothing is started when the
# caller brings a cluster of its own (VORAK_TEST_DATABASE_URL) or opted out
# of the PostgreSQL tests (VORAK_TEST_SKIP_POSTGRES=1).
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
    start)
        if [ -n "${VORAK_TEST_DATABASE_URL:-}" ] || [ "${VORAK_TEST_SKIP_POSTGRES:-}" = 1 ]; then
            exit 0
        fi
        start_postgres "$2" "$3"
        trap - EXIT
        ;;
    stop) stop_postgres "$2" ;;
    *)
        echo "usage: $0 start <folder> <log file> | stop <folder>" >&2
        exit 2
        ;;
    esac
fi
