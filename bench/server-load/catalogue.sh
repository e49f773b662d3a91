#!/usr/bin/env bash
# Page weight of the public catalogue as a phone meets it (run by hand; never
# part of the tests): a store of 300 published knives, each with a 900-pixel
# photo as the application uploads them, opened in headless Chromium.
# Prints, per window (page_weight.mjs): bytes received and requests until the
# network is quiet after the load event, the times to the load event and to
# the last answer; then the weight of everything the first store page
# references as a browser picks it by srcset (the bound if the reader scrolls
# to the end).
# Screenshots go to $SHOTS (default: a temporary folder, kept).
# Usage: bench/server-load/catalogue.sh [build dir]   (needs chromium, node, ImageMagick's convert, python3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${1:-${BUILD_DIR:-$root/build}}"
knives="${KNIVES:-300}"
shots="${SHOTS:-$(mktemp -d)}"
mkdir -p "$shots"
for tool in chromium node convert python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

# shellcheck source=server.sh
. "$here/server.sh"
start_bench_server "$build"
token=$(token_for bench-store)
user=$(user_id bench-store "$token")
work=$(mktemp -d)
bench_cleanup_extra="rm -rf '$work'"

call() { # method path body-file
    curl -s -o /dev/null -w '%{http_code}' -X "$1" "$base$2" -H "Authorization: $token" \
        -H 'Content-Type: application/json' --data-binary "@$3"
}

# Photos with the detail of real ones (a flat colour would flatter the figures).
echo "Drawing photos"
for i in $(seq 1 12); do
    convert -size 900x675 -seed "$i" plasma:fractal -blur 0x1 -quality 70 "$work/photo$i.jpg"
done
convert -size 1600x500 -seed 99 plasma:fractal -blur 0x1 -quality 70 "$work/banner.jpg"
convert -size 300x300 -seed 98 plasma:fractal -quality 70 "$work/logo.jpg"

printf '{"storeName":"Cutelaria Bancada","slug":"bancada","description":"Facas artesanais de aço carbono e inox, forjadas à mão.","whatsapp":"5511987654321","instagram":"@bancada","city":"Itu","state":"SP","isActive":true}' >"$work/store.json"
[ "$(call POST /store-profile "$work/store.json")" = 201 ] || { echo "store not created" >&2; exit 1; }
for which in banner logo; do
    printf '{"%s":"%s"}' "$which" "$(base64 -w0 "$work/$which.jpg")" >"$work/$which.json"
    [ "$(call PUT "/store-profile/image/$which" "$work/$which.json")" = 200 ] || { echo "$which not saved" >&2; exit 1; }
done

classification=$(curl -s "$base/classifications" -H "Authorization: $token" | python3 -c 'import json,sys; print(json.load(sys.stdin)["classifications"][0]["_id"]["$oid"])')
echo "Seeding $knives knives"
for i in $(seq 1 "$knives"); do
    photo=$(base64 -w0 "$work/photo$(( (i - 1) % 12 + 1 )).jpg")
    highlighted=$([ "$i" -le 6 ] && echo true || echo false)
    printf '{"supplier":null,"classification":"%s","model":"Faca %d","knifeCode":"BC-%04d","steelType":"1095","status":"inStock","sellingPrice":%d,"photos":["%s"],"isPublic":true,"publicTitle":"Faca artesanal %d","publicDescription":"Lâmina de aço carbono, cabo de madeira.","showPrice":true,"highlighted":%s}' \
        "$classification" "$i" "$i" $((800 + i)) "$photo" "$i" "$highlighted" >"$work/knife.json"
    [ "$(call POST "/knifes/$user" "$work/knife.json")" = 201 ] || { echo "seeding failed" >&2; exit 1; }
done

# The smaller copies are made on the server's workers; wait for all of them.
expected=$((knives + 1)) # and the banner; the logo is narrower than any copy
for _ in $(seq 1 600); do
    made=$(find "$data/pictures" -name '*-400.jpg' | wc -l)
    [ "$made" -ge "$expected" ] && break
    sleep 0.1
done
echo "Smaller copies: $(find "$data/pictures" -name '*-400.jpg' | wc -l) of $expected"

catalogue=$(curl -s "$base/public/catalog-config" | python3 -c 'import json,sys; print(json.load(sys.stdin)["catalogBaseUrl"])')
store="$catalogue/loja/bancada"
knife="$store/faca/bc-0001"

measure() { # name url width height scale mobile
    node "$here/page_weight.mjs" "$2" "$3" "$4" "$5" "$6" "$shots/$1.png" "$1"
}

echo "== Chromium, first view with an empty cache (the window set before the page is asked for)"
measure store-phone "$store" 390 844 1 1
measure store-phone-dpr2 "$store" 390 844 2 1
measure store-wide "$store" 1280 900 1 0
measure store-page2-phone "$store?pagina=2" 390 844 1 1
measure store-search-phone "$store?q=faca+artesanal+12" 390 844 1 1
measure store-search-wide "$store?q=faca+artesanal+12" 1280 900 1 0
measure knife-phone "$knife" 390 844 1 1
measure knife-wide "$knife" 1280 900 1 0

echo "== Everything the first store page references, picked by srcset for a 390-pixel window at DPR 1"
python3 "$here/referenced_weight.py" "$store" 390
echo "Screenshots: $shots"
