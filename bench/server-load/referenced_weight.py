#!/usr/bin/env python3
"""Weight of a page and of every picture it references, each picked from its
srcset as a browser does for a window `width` CSS pixels wide at DPR 1: the
narrowest candidate at least as wide as the slot that `sizes` gives.

Usage: referenced_weight.py <url> <width>
"""
import re
import sys
import urllib.request
from html.parser import HTMLParser

url, width = sys.argv[1], int(sys.argv[2])


def fetch(address):
    with urllib.request.urlopen(address) as answer:
        return answer.read(), sum(len(k) + len(v) + 4 for k, v in answer.getheaders())


def slot(sizes):
    for part in sizes.split(","):
        part = part.strip()
        match = re.match(r"\(max-width:\s*(\d+)px\)\s*(.+)", part)
        if match and width > int(match.group(1)):
            continue
        length = match.group(2) if match else part
        if length.endswith("vw"):
            return width * float(length[:-2]) / 100
        return float(length.rstrip("px"))
    return width


class Images(HTMLParser):
    def __init__(self):
        super().__init__()
        self.picked = []

    def handle_starttag(self, tag, attrs):
        if tag != "img":
            return
        attrs = dict(attrs)
        if "srcset" not in attrs:
            self.picked.append(attrs["src"])
            return
        need = slot(attrs.get("sizes", "100vw"))
        candidates = sorted((int(w[:-1]), u) for u, w in (c.strip().rsplit(" ", 1) for c in attrs["srcset"].split(",")))
        wide_enough = [u for w, u in candidates if w >= need]
        self.picked.append(wide_enough[0] if wide_enough else candidates[-1][1])


html, headers = fetch(url)
parser = Images()
parser.feed(html.decode("utf-8"))
total = len(html) + headers
for address in dict.fromkeys(parser.picked):
    body, head = fetch(address)
    total += len(body) + head
print(f"page {len(html) / 1024:.1f} KiB, {len(set(parser.picked))} pictures, all together {total / 1024:.1f} KiB")
