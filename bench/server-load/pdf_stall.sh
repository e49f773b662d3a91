#!/usr/bin/env bash
# Does one heavy request hold up everybody else? Times small requests
# (GET /classifications and GET /knifes/<id> of a user with a few knives) with
# wrk, first alone, then while another client asks again and again for the
# knife list PDF of 2,000 knives (each with a thumbnail of one of our pictures).
# Run by hand, never part of the tests.
# Usage: bench/server-load/pdf_stall.sh [build dir]   (env: SECONDS_EACH, CONNECTIONS, PDF_KNIVES)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${1:-${BUILD_DIR:-$root/build}}"
seconds="${SECONDS_EACH:-20}"
connections="${CONNECTIONS:-4}"
pdf_knives="${PDF_KNIVES:-2000}"
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 1; }

# shellcheck source=server.sh
. "$here/server.sh"
pdf_loop=""
bench_cleanup_extra='[ -n "$pdf_loop" ] && kill "$pdf_loop" 2>/dev/null || true'
start_bench_server "$build"

small_token=$(token_for bench-small)
small_user=$(user_id bench-small "$small_token")
heavy_token=$(token_for bench-heavy)
heavy_user=$(user_id bench-heavy "$heavy_token")

photo=""
if command -v convert >/dev/null && convert -size 640x480 gradient:gray-white jpg:- >/dev/null 2>&1; then
    photo=$(convert -size 640x480 gradient:gray-white jpg:- | base64 -w0)
fi
photos=$([ -n "$photo" ] && printf '["%s"]' "$photo" || printf '[]')
for i in 1 2 3; do
    curl -s -o /dev/null -X POST "$base/knifes/$small_user" -H "Authorization: $small_token" -H 'Content-Type: application/json' \
        --data-binary "{\"model\":\"Pequena $i\",\"knifeCode\":\"SM-$i\",\"photos\":[]}"
done
# One stored knife lends its picture to every row of the document.
photo_url=$(curl -s -X POST "$base/knifes/$heavy_user" -H "Authorization: $heavy_token" -H 'Content-Type: application/json' \
    --data-binary "{\"model\":\"Grande\",\"knifeCode\":\"BG-1\",\"photos\":$photos}" |
    python3 -c 'import json,sys; p=json.load(sys.stdin)["knife"]["photos"]; print(p[0] if p else "")')
python3 - "$pdf_knives" "$photo_url" >"$data/pdf.json" <<'EOF'
import json, sys
count, photo = int(sys.argv[1]), sys.argv[2]
knives = [{"id": "k%d" % i, "model": "Modelo %d" % i, "knifeCode": "BK-%04d" % i, "steelType": "1070",
           "handleMaterial": "Jacarandá", "totalLength": "28 cm", "bladeLength": "15 cm", "purchaseDate": "2024-05-01",
           "purchaseValueBRL": 1500.5, "purchaseValueUSD": 294.2, "status": "inStock", "sellingPrice": 2500,
           "photos": [photo] if photo else [],
           "supplier": {"firstName": "Zé", "lastName": "Silva", "photo": None},
           "classification": {"name": "Caça", "acronym": "CA", "description": "huntingKnife"}} for i in range(count)]
print(json.dumps({"knife_list": knives, "without_price_purchase": False, "locale": "pt"}))
EOF
one_pdf=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' -X POST "$base/generate-pdf" -H "Authorization: $heavy_token" \
    -H 'Content-Type: application/json' --data-binary @"$data/pdf.json")
echo "One PDF of $pdf_knives knives (thumbnails: $([ -n "$photo_url" ] && echo yes || echo no)): status and seconds $one_pdf"

export VORAK_TOKEN="$small_token" VORAK_USER="$small_user"
echo "== small requests alone: ${connections} connections, ${seconds}s"
wrk -t1 -c"$connections" -d"${seconds}s" --timeout 60s --latency -s "$here/small.lua" "$base" | grep -E 'Latency|50%|99%|Requests/sec|non-2xx'

echo "== small requests while another client asks for the PDF again and again"
(
    while true; do
        curl -s -o /dev/null -w '%{http_code}\n' -X POST "$base/generate-pdf" -H "Authorization: $heavy_token" \
            -H 'Content-Type: application/json' --data-binary @"$data/pdf.json" >>"$data/pdfs.txt"
    done
) &
pdf_loop=$!
sleep 1
wrk -t1 -c"$connections" -d"${seconds}s" --timeout 60s --latency -s "$here/small.lua" "$base" | grep -E 'Latency|50%|99%|Requests/sec|non-2xx'
kill "$pdf_loop" 2>/dev/null || true
wait "$pdf_loop" 2>/dev/null || true
pdf_loop=""
echo "PDFs answered meanwhile: $(grep -c '^200$' "$data/pdfs.txt" || true) (others: $(grep -vc '^200$' "$data/pdfs.txt" || true))"
echo "RSS: $(awk '/VmRSS/ {print $2 " kB"}' "/proc/$server/status")"
