# Shared by the load scripts (sourced): starts vorak-server on a free loopback
# port with a throw-away data folder, stops it on exit, and makes the unsigned
# tokens its emulator mode accepts.
# After start_bench_server: $data, $port, $base, $server. Set bench_cleanup_extra
# to a command that must run before the server stops.

bench_cleanup_extra=""

start_bench_server() {
    local build=$1
    data=$(mktemp -d)
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
    base="http://127.0.0.1:$port"
    # Emulator mode only for its unsigned tokens; nothing here reaches an emulator.
    FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:9 "$build/bin/vorak-server" --port "$port" --data-dir "$data" \
        --project-id demo-vorak-brovantil >"$data/server.log" 2>&1 &
    server=$!
    trap stop_bench_server EXIT
    for _ in $(seq 1 100); do curl -s -o /dev/null "$base/public/catalog-config" && break; sleep 0.1; done
}

stop_bench_server() {
    [ -n "$bench_cleanup_extra" ] && eval "$bench_cleanup_extra"
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$data"
}

b64url() { base64 -w0 | tr '+/' '-_' | tr -d '='; }

# An unsigned token of the local project for the user id $1.
token_for() {
    local now claims
    now=$(date +%s)
    claims=$(printf '{"iss":"https://securetoken.google.com/demo-vorak-brovantil","aud":"demo-vorak-brovantil","sub":"%s","email":"%s@example.com","iat":%d,"auth_time":%d,"exp":%d,"firebase":{"sign_in_provider":"password","identities":{}}}' "$1" "$1" "$now" "$now" $((now + 3600 * 3)))
    printf '%s.%s.' "$(printf '%s' '{"alg":"none","typ":"JWT"}' | b64url)" "$(printf '%s' "$claims" | b64url)"
}

# The server's record id of user $1 whose token is $2 (created on first use).
user_id() { curl -s "$base/auth_user/$1" -H "Authorization: $2" | python3 -c 'import json,sys; print(json.load(sys.stdin)["auth_user"]["_id"]["$oid"])'; }
