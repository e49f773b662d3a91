#!/usr/bin/env bash
# Load figures of vorak-server on loopback (run by hand; never part of the tests):
#  1. wrk against GET /knifes/<user id> with 500 knives: requests/s, latency percentiles, errors;
#  2. a mixed load (reads, publication changes, new clients) for MIXED_SECONDS, with the
#     server's resident memory before and after.
# Usage: bench/server-load/run.sh [build dir]   (env: THREADS, CONNECTIONS, LIST_SECONDS, MIXED_SECONDS)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${1:-${BUILD_DIR:-$root/build}}"
threads="${THREADS:-2}"
connections="${CONNECTIONS:-32}"
list_seconds="${LIST_SECONDS:-30}"
mixed_seconds="${MIXED_SECONDS:-600}"
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 1; }

# shellcheck source=server.sh
. "$here/server.sh"
start_bench_server "$build"
token=$(token_for bench-user)
user=$(user_id bench-user "$token")

# 500 knives, each with one small photo.
photo=""
if command -v convert >/dev/null; then
    photo=$(convert -size 64x48 gradient:gray-white jpg:- | base64 -w0)
fi
photos=$([ -n "$photo" ] && printf '["%s"]' "$photo" || printf '[]')
classification=$(curl -s "$base/classifications" -H "Authorization: $token" | python3 -c 'import json,sys; print(json.load(sys.stdin)["classifications"][0]["_id"]["$oid"])')
echo "Seeding 500 knives"
for i in $(seq 1 500); do
    body=$(printf '{"supplier":null,"classification":"%s","model":"Modelo %d","knifeCode":"BK-%04d","steelType":"1070","constructionType":"Integral","totalLength":"28 cm","bladeLength":"15 cm","bladeWidth":"3,5 cm","spineThickness":"5 mm","handleMaterial":"Jacarandá","sheath":"Couro","knifeMakerName":"Cuteleiro %d","purchaseDate":"2024-05-01","notes":"Faca de teste número %d","purchaseValueBRL":1500.5,"usdExchangeRate":5.1,"purchaseValueUSD":294.2,"status":"inStock","sellingPrice":2500,"photos":%s,"isPublic":true,"publicTitle":"Faca %d","publicDescription":"Descrição","publicSlug":null,"showPrice":true,"highlighted":false}' \
        "$classification" "$i" "$i" "$i" "$i" "$photos" "$i")
    curl -s -o /dev/null -w '%{http_code}\n' -X POST "$base/knifes/$user" -H "Authorization: $token" \
        -H 'Content-Type: application/json' --data-binary "$body" | grep -q 201 || { echo "seeding failed" >&2; exit 1; }
done
knives=$(curl -s "$base/knifes/$user" -H "Authorization: $token" | python3 -c 'import json,sys; k=json.load(sys.stdin)["knifes"]; print(len(k), " ".join(x["_id"]["$oid"] for x in k[:20]))')
echo "Knives listed: ${knives%% *}; answer size: $(curl -s "$base/knifes/$user" -H "Authorization: $token" | wc -c) bytes"

rss() { awk '/VmRSS/ {print $2 " kB"}' "/proc/$server/status"; }
echo "RSS after seeding: $(rss)"
export VORAK_TOKEN="$token" VORAK_USER="$user" VORAK_KNIVES="${knives#* }"

echo "== GET /knifes/<user id>, ${threads} threads, ${connections} connections, ${list_seconds}s"
wrk -t"$threads" -c"$connections" -d"${list_seconds}s" --latency -s "$here/list.lua" "$base"
echo "RSS after the list run: $(rss)"

echo "== mixed load for ${mixed_seconds}s"
wrk -t"$threads" -c"$connections" -d"${mixed_seconds}s" --latency -s "$here/mixed.lua" "$base"
echo "RSS after the mixed run: $(rss)"
