#pragma once

#include <QString>

#include <optional>

class Knife;
class StoreProfile;

// The public catalogue's links: a store page, and a knife page named by the
// knife's public code inside the store.
namespace PublicLinks {

// Lower case, Portuguese accents folded, every other run of non [a-z0-9] a single "-", no "-" at the ends.
QString slugify(const QString& text);
// The slug of the knife's code, else the slug of its public slug.
QString knifePublicCode(const Knife& knife);
// catalogue base URL + "/loja/" + store slug; nothing without a store slug.
std::optional<QString> storeUrl(const QString& catalogBaseUrl, const StoreProfile* store);
// The store URL + "/faca/" + the knife's public code; nothing when either part is empty.
std::optional<QString> knifeUrl(const QString& catalogBaseUrl, const StoreProfile* store, const Knife& knife);
// The link as printed for a person to type: without its "https://" or "http://".
QString shortLink(const QString& url);

} // namespace PublicLinks

// Sort key of texts shown in tables: accents folded, separators and symbols dropped, lower case.
QString normalizeText(const std::optional<QString>& text);
