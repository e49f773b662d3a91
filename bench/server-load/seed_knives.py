#!/usr/bin/env python3
"""Seeds a user of a running vorak-server with knives and suppliers over one
kept-alive connection (curl per request would take minutes for 10,000).

Usage: seed_knives.py <base url> <token> <user id> <knives> [suppliers]
Prints the ids of the first knives, one a line.
"""
import http.client
import json
import sys
import urllib.parse

base, token, user, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
supplier_count = int(sys.argv[5]) if len(sys.argv) > 5 else 20
address = urllib.parse.urlparse(base)
connection = http.client.HTTPConnection(address.hostname, address.port, timeout=60)
headers = {"Authorization": token, "Content-Type": "application/json"}


def call(method, path, body=None):
    connection.request(method, path, None if body is None else json.dumps(body).encode(), headers)
    answer = connection.getresponse()
    data = answer.read()
    if answer.status not in (200, 201):
        sys.exit(f"{method} {path}: {answer.status} {data[:200]!r}")
    return json.loads(data)


classification = call("GET", "/classifications")["classifications"][0]["_id"]["$oid"]
suppliers = []
for i in range(supplier_count):
    answer = call("POST", f"/suppliers/{user}", {
        "firstName": f"Fornecedor {i}", "lastName": "Cutelaria", "documentType": "CNPJ",
        "documentNumber": "11.222.333/0001-81", "email": f"fornecedor{i}@example.com",
        "phone": "(11) 3333-4444", "mobile": "(11) 98765-4321", "street": "Rua das Forjas",
        "number": str(100 + i), "neighborhood": "Centro", "city": "Itu", "state": "SP",
        "postalCode": "13300-000", "country": "Brasil", "notes": "Aço carbono e inox"})
    suppliers.append(answer["supplier"]["_id"]["$oid"])

for i in range(1, count + 1):
    call("POST", f"/knifes/{user}", {
        "supplier": suppliers[i % len(suppliers)] if suppliers else None, "classification": classification,
        "model": f"Modelo {i}", "knifeCode": f"BK-{i:05d}", "steelType": "1070",
        "constructionType": "Integral", "totalLength": "28 cm", "bladeLength": "15 cm", "bladeWidth": "3,5 cm",
        "spineThickness": "5 mm", "handleMaterial": "Jacarandá", "sheath": "Couro",
        "knifeMakerName": f"Cuteleiro {i % 50}", "purchaseDate": "2024-05-01", "notes": f"Faca de teste número {i}",
        "purchaseValueBRL": 1500.5, "usdExchangeRate": 5.1, "purchaseValueUSD": 294.2, "status": "inStock",
        "sellingPrice": 2500, "photos": [], "isPublic": i % 3 == 0, "publicTitle": f"Faca {i}",
        "publicDescription": "Descrição", "publicSlug": None, "showPrice": True, "highlighted": False})

for knife in call("GET", f"/knifes/{user}")["knifes"][:5]:
    print(knife["_id"]["$oid"])
