#!/usr/bin/env bash
# The knife list of one user with many knives (run by hand; never part of the
# tests): the time of an answer built from the database (after a write) and of
# one served ready, the bytes with and without gzip, and a revalidation with
# the answer's ETag. Each time is the median of $ROUNDS requests, as curl
# sees it from the first byte sent to the last byte received; "cpu" is the
# median time the server's event-loop thread ran for one request (gzip runs
# on a worker and is not in it), the figure to trust on a busy machine.
# Usage: bench/server-load/big_list.sh [build dir]   (env: KNIVES, SUPPLIERS, ROUNDS)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${1:-${BUILD_DIR:-$root/build}}"
knives="${KNIVES:-10000}"
suppliers="${SUPPLIERS:-20}"
rounds="${ROUNDS:-7}"

# shellcheck source=server.sh
. "$here/server.sh"
start_bench_server "$build"
token=$(token_for bench-list)
user=$(user_id bench-list "$token")
echo "Seeding $knives knives and $suppliers suppliers"
ids=$(python3 "$here/seed_knives.py" "$base" "$token" "$user" "$knives" "$suppliers")
knife=$(head -n1 <<<"$ids")

list() { # extra curl arguments; prints "status seconds bytes"
    curl -s -o /dev/null -w '%{http_code} %{time_total} %{size_download}\n' "$base/knifes/$user" \
        -H "Authorization: $token" "$@"
}
# A write of the user's knives: the next list is built from the database again.
touch_list() {
    local state
    state=$([ $((RANDOM % 2)) -eq 0 ] && echo publish || echo unpublish)
    curl -s -o /dev/null -X PUT "$base/knives/$knife/$state" -H "Authorization: $token"
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }
# Nanoseconds the server's main thread has run.
loop_cpu() { awk '{print $1}' "/proc/$server/task/$server/schedstat"; }
measure() { # label, "fresh" or "ready", extra curl arguments
    local label=$1 kind=$2 times="" cpus="" line status bytes before
    shift 2
    list "$@" >/dev/null
    for _ in $(seq 1 "$rounds"); do
        [ "$kind" = fresh ] && touch_list
        before=$(loop_cpu)
        line=$(list "$@")
        cpus+="$(( $(loop_cpu) - before ))"$'\n'
        read -r status seconds bytes <<<"$line"
        times+="$seconds"$'\n'
    done
    printf '%-30s status %s  %8.1f ms  cpu %6.1f ms  %10d bytes\n' "$label" "$status" \
        "$(printf '%s' "$times" | median | awk '{print $1 * 1000}')" \
        "$(printf '%s' "$cpus" | median | awk '{print $1 / 1e6}')" "$bytes"
}

measure "built from the database" fresh
measure "served ready" ready
measure "built, gzip asked for" fresh -H 'Accept-Encoding: gzip'
measure "ready, gzip asked for" ready -H 'Accept-Encoding: gzip'
tag=$(curl -s -D - -o /dev/null "$base/knifes/$user" -H "Authorization: $token" | awk -F': ' 'tolower($1) == "etag" {print $2}' | tr -d '\r')
if [ -n "$tag" ]; then
    measure "revalidated (If-None-Match)" ready -H "If-None-Match: $tag"
else
    echo "revalidated (If-None-Match)        no ETag answered"
fi
echo "server RSS: $(awk '/VmRSS/ {print $2 " kB"}' "/proc/$server/status")"
