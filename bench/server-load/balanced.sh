#!/usr/bin/env bash
# One vorak-server process against two behind HAProxy (run by hand; never part
# of the tests). A throw-away PostgreSQL holds the records of one user with
# $KNIVES knives; wrk runs list.lua and mixed.lua for $SECONDS_EACH seconds
# against
#   a) one process, directly;
#   b) the same process behind HAProxy;
#   c) two processes behind HAProxy (same database, same picture folder);
#   d) as c), the mixed load, while one process is stopped (SIGTERM) and
#      started again halfway;
#   e) the same restart, the process first taken out of rotation through
#      HAProxy's runtime API (the README's steps).
# Prints requests/s, latency p50/p99 and errors of each run, and the CPU
# seconds each party used meanwhile ("other" is the rest of the machine: on a
# shared machine, somebody else's work).
# HAProxy runs the committed packaging/server/haproxy.cfg with loopback ports
# and without the system parts (daemon, chroot, logs, runtime socket).
# Usage: bench/server-load/balanced.sh [build dir]
#   env: SECONDS_EACH (20), THREADS (2), CONNECTIONS (32), KNIVES (500),
#        BENCH_LOGS (a folder to keep the logs of the run in)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${1:-${BUILD_DIR:-$root/build}}"
seconds="${SECONDS_EACH:-20}"
threads="${THREADS:-2}"
connections="${CONNECTIONS:-32}"
knife_count="${KNIVES:-500}"
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "haproxy is needed (apt-get install haproxy)" >&2; exit 1; }

# shellcheck source=server.sh
. "$here/server.sh"
# shellcheck source=../../scripts/postgres.sh
. "$root/scripts/postgres.sh"

work=$(mktemp -d)
declare -A server_pids=()
haproxy_pid=""
cleanup() {
    [ -n "$haproxy_pid" ] && kill "$haproxy_pid" 2>/dev/null || true
    for p in "${server_pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # The logs of the run (servers, HAProxy's line per request, wrk), when asked for.
    [ -z "${BENCH_LOGS:-}" ] || { mkdir -p "$BENCH_LOGS" && cp "$work"/*.log "$work"/wrk-all.out "$BENCH_LOGS"/ 2>/dev/null; } || true
    rm -rf "$work"
}
trap cleanup EXIT
haproxy -c -q -f "$root/packaging/server/haproxy.cfg" || { echo "packaging/server/haproxy.cfg is not valid" >&2; exit 1; }
start_postgres "$work/postgres" "$work/postgres.log"
database="$VORAK_TEST_DATABASE_URL"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
port1=$(free_port)
port2=$(free_port)
proxy_port=$(free_port)

wait_for() { # url: until it answers 200
    for _ in $(seq 1 150); do curl -sf -o /dev/null "$1" && return 0; sleep 0.1; done
    echo "no answer from $1" >&2
    return 1
}

# Both processes share the data folder (so the picture folder) and the
# database, and name the balancer as their public address.
start_server() { # port
    # Emulator mode only for its unsigned tokens; nothing here reaches an emulator.
    FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:9 "$build/bin/vorak-server" --port "$1" --data-dir "$work/data" \
        --database-url "$database" --project-id demo-vorak-brovantil \
        --public-url "http://127.0.0.1:$proxy_port" --trusted-proxies 127.0.0.1 >>"$work/server-$1.log" 2>&1 &
    server_pids[$1]=$!
    wait_for "http://127.0.0.1:$1/health"
}

retired_ticks=0 # CPU of the processes stopped so far
stop_server() { # port
    local pid=${server_pids[$1]} last state t
    last=$(ticks "$pid")
    kill -TERM "$pid"
    # Its CPU time as last seen alive still counts (a zombie's shows only its main thread).
    while state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) && [ "$state" != Z ]; do
        t=$(ticks "$pid")
        [ "$t" -le "$last" ] || last=$t
        sleep 0.05
    done
    retired_ticks=$((retired_ticks + last))
    wait "$pid" || echo "server on port $1 ended with status $?" >&2
    unset "server_pids[$1]"
}

# The committed configuration, on loopback ports, in the foreground.
start_haproxy() { # backend ports...
    local config="$work/haproxy.cfg" servers=""
    for p in "$@"; do servers+="    server s$p 127.0.0.1:$p check"$'\n'; done
    # Its log (one line per request) goes to a file of the run.
    grep -vE '^\s*(log /dev/log|chroot|stats |user |group |daemon)|^\s*server ' "$root/packaging/server/haproxy.cfg" |
        sed -e "s/^    bind :80\$/    bind 127.0.0.1:$proxy_port/" \
            -e "s#^global\$#global\n    log stderr format raw local0\n    stats socket $work/haproxy.sock mode 600 level admin#" \
            >"$config"
    printf '%s' "$servers" >>"$config"
    haproxy -c -q -f "$config"
    haproxy -db -f "$config" >>"$work/haproxy.log" 2>&1 &
    haproxy_pid=$!
    wait_for "http://127.0.0.1:$proxy_port/health"
    # Every server up before the load starts.
    sleep 2.5
}

haproxy_api() { # command
    python3 - "$work/haproxy.sock" "$*" <<'EOF'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(sys.argv[2].encode() + b"\n")
print(s.makefile().read(), end="")
EOF
}

# Out of rotation, its sessions done, restarted, back in rotation.
restart_drained() { # port
    haproxy_api "set server vorak_servers/s$1 state drain" >/dev/null
    while [ "$(haproxy_api show stat | awk -F, -v s="s$1" '$1 == "vorak_servers" && $2 == s {print $5}')" != 0 ]; do
        sleep 0.1
    done
    stop_server "$1"
    start_server "$1"
    haproxy_api "set server vorak_servers/s$1 state ready" >/dev/null
}

stop_haproxy() {
    kill "$haproxy_pid"
    wait "$haproxy_pid" 2>/dev/null || true
    haproxy_pid=""
}

# CPU ticks of a process and of the children it has reaped.
ticks() { awk '{print $14 + $15 + $16 + $17}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# PostgreSQL: the postmaster and its live backends.
postgres_ticks() {
    local main total=0
    main=$(head -n1 "$(cat "$work/postgres/data-path")/postmaster.pid")
    total=$(ticks "$main")
    for child in $(pgrep -P "$main"); do total=$((total + $(ticks "$child"))); done
    echo "$total"
}
machine_busy() { awk '/^cpu / {print $2 + $3 + $4 + $7 + $8 + $9}' /proc/stat; }
server_ticks() {
    local total=$retired_ticks
    for p in "${server_pids[@]}"; do total=$((total + $(ticks "$p"))); done
    echo "$total"
}
hz=$(getconf CLK_TCK)
seconds_of() { awk -v t="$1" -v hz="$hz" 'BEGIN {printf "%.1f", t / hz}'; }

echo "Seeding $knife_count knives"
start_server "$port1"
base="http://127.0.0.1:$port1"
token=$(token_for bench-balanced)
user=$(user_id bench-balanced "$token")
knives=$(python3 "$here/seed_knives.py" "$base" "$token" "$user" "$knife_count" 20 | tr '\n' ' ')
export VORAK_TOKEN="$token" VORAK_USER="$user" VORAK_KNIVES="$knives"

results="$work/results"
: >"$results"
# Runs wrk and appends one line to the results: setup, load, figures, CPU split.
# A command in $during runs meanwhile (the restart of d).
during=""
measure() { # setup, script, url
    local setup=$1 script=$2 url=$3 out="$work/wrk.out"
    local servers_before proxy_before postgres_before busy_before wrk_cpu
    servers_before=$(server_ticks)
    proxy_before=$([ -n "$haproxy_pid" ] && ticks "$haproxy_pid" || echo 0)
    postgres_before=$(postgres_ticks)
    busy_before=$(machine_busy)
    (
        TIMEFORMAT='%U %S'
        { time wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$here/$script" "$url" >"$out"; } \
            2>"$work/wrk.time"
    ) &
    local load=$!
    [ -z "$during" ] || eval "$during"
    wait "$load"
    wrk_cpu=$(tail -n1 "$work/wrk.time")
    local servers proxy postgres busy wrk_ticks
    servers=$(($(server_ticks) - servers_before))
    proxy=$([ -n "$haproxy_pid" ] && echo $(($(ticks "$haproxy_pid") - proxy_before)) || echo 0)
    postgres=$(($(postgres_ticks) - postgres_before))
    busy=$(($(machine_busy) - busy_before))
    wrk_ticks=$(awk -v t="$wrk_cpu" -v hz="$hz" 'BEGIN {split(t, a, " "); printf "%d", (a[1] + a[2]) * hz}')
    awk -v setup="$setup" -v script="${script%.lua}" -v servers="$(seconds_of "$servers")" \
        -v proxy="$(seconds_of "$proxy")" -v postgres="$(seconds_of "$postgres")" \
        -v wrk="$(seconds_of "$wrk_ticks")" \
        -v other="$(seconds_of $((busy - servers - proxy - postgres - wrk_ticks)))" '
        /Requests\/sec/ {rps = $2}
        $1 == "50%" {p50 = $2}
        $1 == "99%" {p99 = $2}
        /Non-2xx or 3xx responses/ {bad = $NF}
        /Socket errors/ {gsub(",", ""); sock = $4 "/" $6 "/" $8 "/" $10}
        END {printf "%-22s %-6s %9s %9s %9s %7d %9s %8s %8s %8s %8s %8s\n", setup, script, rps, p50, p99, bad,
             sock == "" ? "0" : sock,
             servers, proxy, postgres, wrk, other}' "$out" >>"$results"
    cat "$out" >>"$work/wrk-all.out"
}

direct="http://127.0.0.1:$port1"
proxied="http://127.0.0.1:$proxy_port"
echo "== a) one process, directly"
measure "a) one, direct" list.lua "$direct"
measure "a) one, direct" mixed.lua "$direct"

echo "== b) one process behind HAProxy"
start_haproxy "$port1"
measure "b) one, HAProxy" list.lua "$proxied"
measure "b) one, HAProxy" mixed.lua "$proxied"
stop_haproxy

echo "== c) two processes behind HAProxy"
start_server "$port2"
start_haproxy "$port1" "$port2"
measure "c) two, HAProxy" list.lua "$proxied"
measure "c) two, HAProxy" mixed.lua "$proxied"

echo "== d) two processes behind HAProxy, one restarted halfway"
during="sleep $((seconds / 2)); stop_server $port1; start_server $port1"
measure "d) two, one restarted" mixed.lua "$proxied"
echo "== e) two processes behind HAProxy, one drained through HAProxy and restarted halfway"
during="sleep $((seconds / 2)); restart_drained $port1"
measure "e) two, one drained" mixed.lua "$proxied"
during=""
stop_haproxy

echo
echo "wrk -t$threads -c$connections, ${seconds}s each, $knife_count knives, $(nproc) cores; latency as wrk prints it"
printf "%-22s %-6s %9s %9s %9s %7s %9s %8s %8s %8s %8s %8s\n" setup load "req/s" p50 p99 non-2xx "c/r/w/t" \
    "cpu:srv" haproxy postgres wrk other
cat "$results"
echo "Socket errors: connect/read/write/timeout, as wrk counts them."
echo "Requests HAProxy ended abnormally (termination state other than ----, and CD-- where wrk stops):"
grep -E '^\S+ \[' "$work/haproxy.log" | grep -v ' CD-- ' | grep -vc ' ---- ' || true
grep -E '^\S+ \[' "$work/haproxy.log" | grep -v ' CD-- ' | grep -v ' ---- ' | head -n 5 || true
grep -h "Stopping" "$work"/server-*.log || true
