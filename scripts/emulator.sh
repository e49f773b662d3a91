# Starts the sign-in emulator on 127.0.0.1:9099 unless one already answers there,
# and stops it (only if started here) when the calling script exits.
# Sourced by scripts/run and scripts/test.

emulator_port=9099
emulator_started_pid=""

emulator_answers() {
    curl -s -o /dev/null --max-time 1 "http://127.0.0.1:${emulator_port}/"
}

start_emulator() {
    local root=$1 log=$2
    # The binaries default to the hosted service: the local run says so explicitly.
    export FIREBASE_AUTH_EMULATOR_HOST="127.0.0.1:${emulator_port}"
    export VORAK_FIREBASE_PROJECT_ID="${VORAK_FIREBASE_PROJECT_ID:-demo-vorak-brovantil}"
    if emulator_answers; then
        return 0
    fi
    (cd "$root/tools/firebase" &&
        exec "$root/.tools/firebase/node_modules/.bin/firebase" emulators:start --only auth \
            --project "$VORAK_FIREBASE_PROJECT_ID" --config firebase.json) >"$log" 2>&1 &
    emulator_started_pid=$!
    trap stop_emulator EXIT
    for _ in $(seq 1 120); do
        emulator_answers && return 0
        if ! kill -0 "$emulator_started_pid" 2>/dev/null; then
            echo "The sign-in emulator did not start; its log:" >&2
            cat "$log" >&2
            return 1
        fi
        sleep 0.5
    done
    echo "The sign-in emulator did not answer within 60 s; its log:" >&2
    cat "$log" >&2
    return 1
}

stop_emulator() {
    if [ -n "$emulator_started_pid" ]; then
        pkill -TERM -P "$emulator_started_pid" 2>/dev/null || true
        kill -TERM "$emulator_started_pid" 2>/dev/null || true
        wait "$emulator_started_pid" 2>/dev/null || true
        emulator_started_pid=""
    fi
}
