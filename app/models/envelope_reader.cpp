/*
 * Reads a server answer into ResponseAPI using simdjson's DOM, following the same key order and
 * rules as the records' fromJson so that faults are reported identically. For each record, Fields
 * makes one pass over the object and keeps the last value under each listed key. A compile-time
 * hash table finds those keys, and the readRecord specialisations then read them in order.
 * readEnvelope first reads the record lists in text order, then the other members. read parses
 * with a per-thread parser. When simdjson refuses the text, readRefused rewrites it through
 * nlohmann's SAX reader and parses it again, falling back to a full nlohmann tree as a last
 * resort.
 */
#include "models/envelope_reader.h"

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/date_mongo.h"
#include "models/knife.h"
#include "models/provider_data.h"
#include "models/store_profile.h"
#include "models/supplier.h"
#include "helpers/logging.h"

#include <simdjson.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Gives the type name used in JsonFormatError messages. Integer, unsigned and floating values all
// fall to the default and are named "number".
std::string typeName(element value)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return "null";
    case element_type::OBJECT:
        return "object";
    case element_type::ARRAY:
        return "array";
    case element_type::STRING:
        return "string";
    case element_type::BOOL:
        return "boolean";
    default:
        return "number";
    }
}

// Does not check the element's type; every caller has already checked that it is a string.
std::string_view stringOf(element value)
{
    return value.get_string().value_unsafe();
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Each as* helper returns the value when it has the expected JSON type. Otherwise it throws a
// JsonFormatError that names the key, the expected kind and the actual type.
QString asString(element value, std::string_view key)
{
    if (value.type() != element_type::STRING)
        throw JsonFormatError(std::string(key), "a string", typeName(value));
    return toQString(stringOf(value));
}

// Integers become doubles, so integers beyond 2^53 may lose precision, as in any double
// conversion.
double asNumber(element value, std::string_view key)
{
    switch (value.type()) {
    case element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        throw JsonFormatError(std::string(key), "a number", typeName(value));
    }
}

bool asBool(element value, std::string_view key)
{
    if (value.type() != element_type::BOOL)
        throw JsonFormatError(std::string(key), "a boolean", typeName(value));
    return value.get_bool().value_unsafe();
}

object asObject(element value, std::string_view key)
{
    if (value.type() != element_type::OBJECT)
        throw JsonFormatError(std::string(key), "an object", typeName(value));
    return value.get_object().value_unsafe();
}

array asArray(element value, std::string_view key)
{
    if (value.type() != element_type::ARRAY)
        throw JsonFormatError(std::string(key), "an array", typeName(value));
    return value.get_array().value_unsafe();
}

// The value as the tree the old readers saw, so that its text form is the
// same: a repeated key keeps its first place and takes the later value.
Json toTree(element value)
{
    // Objects break out of the switch and are built below. Assigning through map[...] means a
    // repeated key overwrites its earlier value.
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return nullptr;
    case element_type::BOOL:
        return value.get_bool().value_unsafe();
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        return value.get_uint64().value_unsafe();
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case element_type::STRING:
        return std::string(stringOf(value));
    case element_type::ARRAY: {
        Json list = Json::array();
        for (element item : value.get_array().value_unsafe())
            list.push_back(toTree(item));
        return list;
    }
    case element_type::OBJECT:
        break;
    }
    Json map = Json::object();
    for (auto field : value.get_object().value_unsafe())
        map[std::string(field.key)] = toTree(field.value);
    return map;
}

// A string without its quotes, any other value in its compact JSON text.
QString textOf(element value)
{
    // Used where a list item or field may hold any JSON type. For example, 1 becomes "1" and
    // {"u":"x"} becomes its compact JSON text.
    if (value.type() == element_type::STRING)
        return toQString(stringOf(value));
    return QString::fromStdString(toTree(value).dump());
}

// constexpr so that the same function can build the lookup table at compile time and hash keys at
// run time; both therefore land on the same slots.
constexpr std::uint32_t hashOf(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text)
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    return hash;
}

// The index of a key a record reads, fixed when the reader is compiled.
template <const auto& Keys> struct Key
{
    // Runs at compile time only. A name missing from Keys reaches the throw, which is not a
    // constant expression, so the reader fails to compile. If Keys listed a name twice, the later
    // index would win.
    consteval Key(const char* name) : index(-1)
    {
        for (std::size_t i = 0; i < Keys.size(); ++i)
            if (Keys[i] == std::string_view(name))
                index = int(i);
        if (index < 0)
            throw "a key the record does not list";
    }
    std::string_view name() const { return Keys[std::size_t(index)]; }
    int index;
};

// The members of one object under the keys a record reads, each the last value
// written under its key (as in a parsed tree). One pass over the object, then
// the record reads them in its own order, so that a wrong value is reported
// under the same key as by its fromJson.
template <const auto& Keys> class Fields
{
    static constexpr std::size_t count = Keys.size();
    // The table holds 32 slots for up to 16 keys and 128 otherwise. The static_assert keeps the
    // table under half full, so an empty slot always exists and probing always ends. For example,
    // knifeKeys has 40 names in 128 slots.
    static constexpr std::size_t tableSize = count <= 16 ? 32 : 128;
    static_assert(count < tableSize / 2);

    // Open addressing over the key names: an object's key is found with one hash.
    struct Table
    {
        // -1 marks an empty slot; any other value is an index into Keys.
        std::array<int, tableSize> slot{};
        constexpr Table()
        {
            slot.fill(-1);
            // Linear probing: on a collision the key takes the next free slot. The mask wraps the
            // position because the table size is a power of two.
            for (std::size_t i = 0; i < count; ++i) {
                std::size_t at = hashOf(Keys[i]) & (tableSize - 1);
                while (slot[at] >= 0)
                    at = (at + 1) & (tableSize - 1);
                slot[at] = int(i);
            }
        }
        // Stops at the first empty slot (returning -1, a key the record does not read) or at the
        // slot holding this exact name. Probing stops because the table is never full.
        int find(std::string_view key) const
        {
            for (std::size_t at = hashOf(key) & (tableSize - 1);; at = (at + 1) & (tableSize - 1)) {
                const int index = slot[at];
                if (index < 0 || Keys[std::size_t(index)] == key)
                    return index;
            }
        }
    };
    static constexpr Table table{};

public:
    using K = Key<Keys>;

    // Keys not in the table are skipped. A repeated key overwrites the stored element, so the last
    // value wins. The stored elements point into the parser's document, so a Fields must not
    // outlive that parse.
    explicit Fields(object from)
    {
        for (auto field : from)
            if (const int index = table.find(field.key); index >= 0) {
                m_values[std::size_t(index)] = field.value;
                m_present[std::size_t(index)] = true;
            }
    }

    // The value, or nullptr when missing or null.
    const element* member(K key) const
    {
        const auto i = std::size_t(key.index);
        // A null value is treated exactly like a missing key.
        if (!m_present[i] || m_values[i].type() == element_type::NULL_VALUE)
            return nullptr;
        return &m_values[i];
    }
    std::optional<QString> optString(K key) const
    {
        const element* value = member(key);
        return value ? std::optional(asString(*value, key.name())) : std::nullopt;
    }
    // The first key decides whenever it is present and not null: a wrong type there throws instead
    // of falling back. The alternative is read only when the first is missing or null. For
    // example, {"storeName": null, "store_name": "X"} gives "X".
    std::optional<QString> optString(K key, K alternative) const
    {
        if (const element* value = member(key))
            return asString(*value, key.name());
        return optString(alternative);
    }
    std::optional<double> optNumber(K key) const
    {
        const element* value = member(key);
        return value ? std::optional(asNumber(*value, key.name())) : std::nullopt;
    }
    std::optional<double> optNumber(K key, K alternative) const
    {
        if (const element* value = member(key))
            return asNumber(*value, key.name());
        return optNumber(alternative);
    }
    std::optional<bool> optBool(K key) const
    {
        const element* value = member(key);
        return value ? std::optional(asBool(*value, key.name())) : std::nullopt;
    }
    std::optional<bool> optBool(K key, K alternative) const
    {
        if (const element* value = member(key))
            return asBool(*value, key.name());
        return optBool(alternative);
    }
    std::optional<QStringList> optStringList(K key) const
    {
        const element* value = member(key);
        if (!value)
            return std::nullopt;
        // Every item must be a string; a bad item is reported under the list's key.
        const array items = asArray(*value, key.name());
        QStringList list;
        list.reserve(qsizetype(items.size()));
        for (element item : items)
            list << asString(item, key.name());
        return list;
    }
    std::optional<QStringList> optTextList(K key) const
    {
        const element* value = member(key);
        if (!value)
            return std::nullopt;
        // Unlike optStringList, this accepts items of any type and turns each into text through
        // textOf.
        const array items = asArray(*value, key.name());
        QStringList list;
        list.reserve(qsizetype(items.size()));
        for (element item : items)
            list << textOf(item);
        return list;
    }
    // Nested objects: read by `read`, a function of the object.
    template <class Read> std::optional<std::invoke_result_t<Read, object>> optObject(K key, Read read) const
    {
        // Returns an optional of whatever read returns. With readObjectId or readDate that is an
        // optional of an optional, which optObjectId and optDate flatten.
        const element* value = member(key);
        if (!value)
            return std::nullopt;
        return read(asObject(*value, key.name()));
    }

private:
    // m_present tells an absent key apart from a default-constructed element left in m_values.
    std::array<element, count> m_values{};
    std::array<bool, count> m_present{};
};

// The readers below mirror the records' fromJson key for key and rule for rule
// (a change to one belongs in the other); the differential test compares them.

constexpr std::array<std::string_view, 1> objectIdKeys{"$oid"};
constexpr std::array<std::string_view, 1> dateKeys{"$date"};

std::optional<QString> readObjectId(object from)
{
    // "$oid", when present and not null, must be a string.
    return Fields<objectIdKeys>(from).optString("$oid");
}

std::optional<QString> readDate(object from)
{
    // Follows DateMongo::fromJson step for step on simdjson elements, with the same error texts.
    const Fields<dateKeys> fields(from);
    const element* value = fields.member("$date");
    if (!value)
        return std::nullopt;
    if (value->type() != element_type::STRING)
        throw JsonFormatError("$date", "an ISO 8601 date string", typeName(*value));
    const std::string_view text = stringOf(*value);
    std::optional<QString> canonical = DateMongo::canonicalText(text);
    if (!canonical)
        throw JsonFormatError("$date", "an ISO 8601 date string", "\"" + std::string(text) + "\"");
    return canonical;
}

// Identifiers and dates come as {"$oid": …} and {"$date": …}.
template <const auto& Keys>
std::optional<QString> optObjectId(const Fields<Keys>& fields, std::type_identity_t<Key<Keys>> key)
{
    // A missing or null "_id", or an object without "$oid", gives nothing; a non-object "_id"
    // throws "an object".
    return fields.optObject(key, readObjectId).value_or(std::nullopt);
}

template <const auto& Keys>
std::optional<QString> optDate(const Fields<Keys>& fields, std::type_identity_t<Key<Keys>> key)
{
    return fields.optObject(key, readDate).value_or(std::nullopt);
}

// Declared only; each record type supplies a specialisation below, so an unsupported record fails
// to link.
template <class Record> Record readRecord(object from);

template <class Record, const auto& Keys>
std::shared_ptr<Record> optRecord(const Fields<Keys>& fields, std::type_identity_t<Key<Keys>> key)
{
    // Missing or null gives a null pointer; a value that is not an object throws.
    const element* value = fields.member(key);
    if (!value)
        return nullptr;
    return std::make_shared<Record>(readRecord<Record>(asObject(*value, key.name())));
}

// Appends the elements of a record list, each an object read by its record's reader.
template <class Record> void appendRecords(QList<std::shared_ptr<Record>>& list, array items, std::string_view key)
{
    // Reserves once for the whole list. Any item that is not an object is reported under the
    // list's key.
    list.reserve(list.size() + qsizetype(items.size()));
    for (element item : items)
        list.append(std::make_shared<Record>(readRecord<Record>(asObject(item, key))));
}

constexpr std::array<std::string_view, 3> providerKeys{"provider_id", "email", "photo_url"};

ProviderData readProvider(object from)
{
    // Each provider entry reads three optional strings.
    const Fields<providerKeys> f(from);
    ProviderData data;
    data.providerId = f.optString("provider_id");
    data.email = f.optString("email");
    data.photoUrl = f.optString("photo_url");
    return data;
}

constexpr std::array<std::string_view, 8> userKeys{"_id",          "uid",   "email",   "provider_sign_in",
                                                   "provider_all", "admin", "created", "updated"};

template <> AuthUsers readRecord<AuthUsers>(object from)
{
    const Fields<userKeys> f(from);
    AuthUsers user;
    user.id = optObjectId(f, "_id");
    user.uid = f.optString("uid");
    user.email = f.optString("email");
    user.providerSignIn = f.optStringList("provider_sign_in");
    // A null "provider_all" leaves providerAll unset, as a missing one does. Every element must be
    // an object.
    if (const element* all = f.member("provider_all")) {
        QList<ProviderData> list;
        for (element item : asArray(*all, "provider_all"))
            list.append(readProvider(asObject(item, "provider_all")));
        user.providerAll = std::move(list);
    }
    user.admin = f.optBool("admin");
    user.created = optDate(f, "created");
    user.updated = optDate(f, "updated");
    return user;
}

constexpr std::array<std::string_view, 6> classificationKeys{"_id",         "name",    "acronym",
                                                             "description", "created", "updated"};

template <> Classification readRecord<Classification>(object from)
{
    const Fields<classificationKeys> f(from);
    Classification c;
    c.id = optObjectId(f, "_id");
    c.name = f.optString("name");
    c.acronym = f.optString("acronym");
    c.description = f.optString("description");
    c.created = optDate(f, "created");
    c.updated = optDate(f, "updated");
    return c;
}

constexpr std::array<std::string_view, 25> contactKeys{
    "_id",    "auth_user",  "firstName",    "lastName",  "documentType", "documentNumber", "stateRegistration",
    "email",  "website",    "facebook",     "instagram", "phone",        "mobile",         "street",
    "number", "complement", "neighborhood", "city",      "state",        "postalCode",     "country",
    "photo",  "notes",      "created",      "updated",
};

struct ContactText
{
    // Pairs a checked key with the ContactFields member it fills, so one loop reads all the text
    // fields in table order.
    Key<contactKeys> key;
    std::optional<QString> ContactFields::*field;
};

// The data keys in the order ContactFields reads them.
constexpr std::array<ContactText, 21> contactText{{
    {"firstName", &ContactFields::firstName},
    {"lastName", &ContactFields::lastName},
    {"documentType", &ContactFields::documentType},
    {"documentNumber", &ContactFields::documentNumber},
    {"stateRegistration", &ContactFields::stateRegistration},
    {"email", &ContactFields::email},
    {"website", &ContactFields::website},
    {"facebook", &ContactFields::facebook},
    {"instagram", &ContactFields::instagram},
    {"phone", &ContactFields::phone},
    {"mobile", &ContactFields::mobile},
    {"street", &ContactFields::street},
    {"number", &ContactFields::number},
    {"complement", &ContactFields::complement},
    {"neighborhood", &ContactFields::neighborhood},
    {"city", &ContactFields::city},
    {"state", &ContactFields::state},
    {"postalCode", &ContactFields::postalCode},
    {"country", &ContactFields::country},
    {"photo", &ContactFields::photo},
    {"notes", &ContactFields::notes},
}};

void readContact(object from, ContactFields& contact)
{
    // Shared by Client and Supplier, both passed as ContactFields. The order (id, auth_user, the
    // text fields, then the dates) decides which fault is thrown first when several keys are
    // wrong.
    const Fields<contactKeys> f(from);
    contact.id = optObjectId(f, "_id");
    contact.authUser = optRecord<AuthUsers>(f, "auth_user");
    for (const auto& [key, field] : contactText)
        contact.*field = f.optString(key);
    contact.created = optDate(f, "created");
    contact.updated = optDate(f, "updated");
}

template <> Client readRecord<Client>(object from)
{
    Client client;
    // Every field of the client comes from readContact.
    readContact(from, client);
    return client;
}

template <> Supplier readRecord<Supplier>(object from)
{
    Supplier supplier;
    // Every field of the supplier comes from readContact.
    readContact(from, supplier);
    return supplier;
}

constexpr std::array<std::string_view, 17> storeKeys{
    "id",        "_id",      "storeName", "store_name", "slug",  "description", "logo",     "banner",    "whatsapp",
    "instagram", "facebook", "website",   "city",       "state", "country",     "isActive", "is_active",
};

template <> StoreProfile readRecord<StoreProfile>(object from)
{
    struct StoreText
    {
        Key<storeKeys> key;
        std::optional<QString> StoreProfile::*field;
    };
    // Kept static constexpr so the key checks and member pointers are fixed at compile time, as
    // for contactText.
    static constexpr std::array<StoreText, 11> plainKeys{{
        {"slug", &StoreProfile::slug},
        {"description", &StoreProfile::description},
        {"logo", &StoreProfile::logo},
        {"banner", &StoreProfile::banner},
        {"whatsapp", &StoreProfile::whatsapp},
        {"instagram", &StoreProfile::instagram},
        {"facebook", &StoreProfile::facebook},
        {"website", &StoreProfile::website},
        {"city", &StoreProfile::city},
        {"state", &StoreProfile::state},
        {"country", &StoreProfile::country},
    }};
    const Fields<storeKeys> f(from);
    StoreProfile profile;
    // A string "id" takes precedence. Only when it is missing or null is "_id" read as an object
    // id; a non-string "id" throws rather than falling back.
    profile.id = f.optString("id");
    if (!profile.id)
        profile.id = optObjectId(f, "_id");
    profile.storeName = f.optString("storeName", "store_name");
    for (const auto& [key, field] : plainKeys)
        profile.*field = f.optString(key);
    // Missing or null under both spellings gives false.
    profile.isActive = f.optBool("isActive", "is_active").value_or(false);
    return profile;
}

constexpr std::array<std::string_view, 40> knifeKeys{
    "_id",
    "auth_user",
    "supplier",
    "classification",
    "model",
    "knifeCode",
    "steelType",
    "constructionType",
    "totalLength",
    "bladeLength",
    "bladeWidth",
    "spineThickness",
    "handleMaterial",
    "sheath",
    "knifeMakerName",
    "purchaseDate",
    "notes",
    "purchaseValueBRL",
    "usdExchangeRate",
    "purchaseValueUSD",
    "status",
    "sellingPrice",
    "photos",
    "isPublic",
    "is_public",
    "publicTitle",
    "public_title",
    "publicDescription",
    "public_description",
    "publicSlug",
    "public_slug",
    "showPrice",
    "show_price",
    "highlighted",
    "viewsCount",
    "views_count",
    "publishedAt",
    "published_at",
    "created",
    "updated",
};

template <> Knife readRecord<Knife>(object from)
{
    const Fields<knifeKeys> f(from);
    Knife k;
    // The nested records come first, in the same order as Knife's own reader, so their faults are
    // reported before those of plain fields.
    k.id = optObjectId(f, "_id");
    k.authUser = optRecord<AuthUsers>(f, "auth_user");
    k.supplier = optRecord<Supplier>(f, "supplier");
    k.classification = optRecord<Classification>(f, "classification");
    k.model = f.optString("model");
    k.knifeCode = f.optString("knifeCode");
    k.steelType = f.optString("steelType");
    k.constructionType = f.optString("constructionType");
    k.totalLength = f.optString("totalLength");
    k.bladeLength = f.optString("bladeLength");
    k.bladeWidth = f.optString("bladeWidth");
    k.spineThickness = f.optString("spineThickness");
    k.handleMaterial = f.optString("handleMaterial");
    k.sheath = f.optString("sheath");
    k.knifeMakerName = f.optString("knifeMakerName");
    k.purchaseDate = f.optString("purchaseDate");
    k.notes = f.optString("notes");
    k.purchaseValueBRL = f.optNumber("purchaseValueBRL");
    k.usdExchangeRate = f.optNumber("usdExchangeRate");
    k.purchaseValueUSD = f.optNumber("purchaseValueUSD");
    k.status = f.optString("status");
    k.sellingPrice = f.optNumber("sellingPrice");
    // Photos may be of any type; each becomes text through textOf.
    k.photos = f.optTextList("photos");
    k.isPublic = f.optBool("isPublic", "is_public").value_or(false);
    k.publicTitle = f.optString("publicTitle", "public_title");
    k.publicDescription = f.optString("publicDescription", "public_description");
    k.publicSlug = f.optString("publicSlug", "public_slug");
    k.showPrice = f.optBool("showPrice", "show_price").value_or(false);
    k.highlighted = f.optBool("highlighted").value_or(false);
    // Truncated toward zero; out-of-range counts saturate instead of overflowing.
    if (const std::optional<double> views = f.optNumber("viewsCount", "views_count")) {
        // Examples: 3.9 gives 3, −2.7 gives −2, and 1e12 gives the largest int.
        const double truncated = std::trunc(*views);
        if (truncated >= double(std::numeric_limits<int>::max()))
            k.viewsCount = std::numeric_limits<int>::max();
        else if (truncated <= double(std::numeric_limits<int>::min()))
            k.viewsCount = std::numeric_limits<int>::min();
        else
            k.viewsCount = int(truncated);
    }
    // "publishedAt" must be a string; the snake-case spelling may hold anything.
    k.publishedAt = f.optString("publishedAt");
    // Only when "publishedAt" is missing or null is "published_at" read, and any type there
    // becomes text. For example, an object value becomes its compact JSON.
    if (!k.publishedAt)
        if (const element* value = f.member("published_at"))
            k.publishedAt = textOf(*value);
    k.created = optDate(f, "created");
    k.updated = optDate(f, "updated");
    return k;
}

constexpr std::array<std::string_view, 18> envelopeKeys{
    "message",   "auth_user", "auth_users",     "provider_sign_in", "client",          "clients",      "supplier",
    "suppliers", "knife",     "knifes",         "classification",   "classifications", "storeProfile", "store_profile",
    "available", "slug",      "catalogBaseUrl", "catalog_base_url",
};
using EnvelopeKey = Key<envelopeKeys>;

// A record list of the envelope, read element by element where it is met.
struct ListKey
{
    // Function pointers let the loop in readEnvelope reset and fill any of the five list fields
    // without knowing its record type.
    EnvelopeKey key;
    void (*reset)(ResponseAPI&);
    void (*read)(ResponseAPI&, array, std::string_view key);
};

template <class Record, std::optional<QList<std::shared_ptr<Record>>> ResponseAPI::*Field>
constexpr ListKey listKey(EnvelopeKey key)
{
    // Both lambdas capture nothing, so they convert to plain function pointers. read replaces the
    // field with a fresh empty list before appending, so only the last array read remains.
    return {
        key,
        [](ResponseAPI& r) { (r.*Field).reset(); },
        [](ResponseAPI& r, array items, std::string_view name) {
            (r.*Field).emplace();
            appendRecords(*(r.*Field), items, name);
        },
    };
}

// The same five lists that readEnvelope reads in text order; every other envelope member is read
// afterwards by key.
const std::array<ListKey, 5> listKeys{
    listKey<AuthUsers, &ResponseAPI::authUsers>("auth_users"),
    listKey<Client, &ResponseAPI::clients>("clients"),
    listKey<Supplier, &ResponseAPI::suppliers>("suppliers"),
    listKey<Knife, &ResponseAPI::knifes>("knifes"),
    listKey<Classification, &ResponseAPI::classifications>("classifications"),
};

template <class Record>
std::optional<std::shared_ptr<Record>> optEnvelopeRecord(const Fields<envelopeKeys>& f, EnvelopeKey key)
{
    // A missing or null record leaves the optional empty rather than holding a null pointer.
    if (std::shared_ptr<Record> value = optRecord<Record>(f, key))
        return value;
    return std::nullopt;
}

ResponseAPI readEnvelope(element root)
{
    // The whole answer must be an object; otherwise the fault is reported under "body".
    if (root.type() != element_type::OBJECT)
        throw JsonFormatError("body", "a JSON object", typeName(root));
    const object members = root.get_object().value_unsafe();
    const Fields<envelopeKeys> f(members);

    // The record lists, in text order. A repeated list starts over; a fault in
    // any element is the one reported, even in a list a later member replaces.
    ResponseAPI r;
    std::optional<JsonFormatError> fault;
    // Visits the members in text order, including repeated keys that Fields has already collapsed.
    for (auto field : members) {
        const ListKey* list = nullptr;
        for (const ListKey& entry : listKeys)
            if (entry.key.name() == field.key)
                list = &entry;
        if (!list)
            continue;
        // The list is reset even when its value is not an array, so a later non-array clears an
        // earlier read. For example, with {"clients":[…],"clients":5}, clients is left empty and
        // checkList then throws "an array".
        list->reset(r);
        // Once a fault is stored, later lists are only reset and not read, so the first faulty
        // element in text order is the one thrown.
        if (field.value.type() != element_type::ARRAY || fault)
            continue;
        try {
            list->read(r, field.value.get_array().value_unsafe(), list->key.name());
        } catch (const JsonFormatError& error) {
            fault = error;
        }
    }
    if (fault)
        throw *fault;

    // Every other member in ResponseAPI::fromJson's order; a list is checked
    // here only when its last value is not an array.
    const auto checkList = [&](EnvelopeKey key) {
        // Arrays were already read above, so only a final non-array value needs the type check,
        // which throws.
        if (const element* value = f.member(key); value && value->type() != element_type::ARRAY)
            asArray(*value, key.name());
    };
    r.message = f.optString("message");
    r.authUser = optEnvelopeRecord<AuthUsers>(f, "auth_user");
    checkList("auth_users");
    r.providerSignIn = f.optStringList("provider_sign_in");
    r.client = optEnvelopeRecord<Client>(f, "client");
    checkList("clients");
    r.supplier = optEnvelopeRecord<Supplier>(f, "supplier");
    checkList("suppliers");
    r.knife = optEnvelopeRecord<Knife>(f, "knife");
    checkList("knifes");
    r.classification = optEnvelopeRecord<Classification>(f, "classification");
    checkList("classifications");
    // The camel-case spelling is preferred; "store_profile" is read only when "storeProfile" is
    // missing or null.
    r.storeProfile = optEnvelopeRecord<StoreProfile>(f, "storeProfile");
    if (!r.storeProfile)
        r.storeProfile = optEnvelopeRecord<StoreProfile>(f, "store_profile");
    r.available = f.optBool("available");
    r.slug = f.optString("slug");
    r.catalogBaseUrl = f.optString("catalogBaseUrl", "catalog_base_url");
    return r;
}

// The parser and a padded copy of the text, kept by each thread between
// answers: allocating them afresh for a long list costs more than its parsing.
struct Scratch
{
    // Elements from this parser stay valid only until its next parse on the same thread, so
    // readEnvelope copies everything out first.
    simdjson::dom::parser parser;
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;

    simdjson::simdjson_result<element> parse(std::string_view text)
    {
        // The buffer only grows: a 1000-byte answer makes it 1000 plus the padding, and smaller
        // answers reuse it.
        if (capacity < text.size() + simdjson::SIMDJSON_PADDING) {
            capacity = text.size() + simdjson::SIMDJSON_PADDING;
            buffer.reset(new char[capacity]);
        }
        std::memcpy(buffer.get(), text.data(), text.size());
        // simdjson reads past the end of the text, so the padding is zeroed. The false argument
        // tells the parser the buffer is already padded and must not be copied again.
        std::memset(buffer.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        return parser.parse(buffer.get(), text.size(), false);
    }
};

// nlohmann's reading of a text written back in a form simdjson takes: numbers
// beyond 64 bits become the doubles nlohmann makes of them, and the deepest
// nesting is measured. Keys keep their order and repeats, so the records read
// from it follow the same rules. Text that is not JSON throws as nlohmann's
// parser reports it.
class Rewriter
{
public:
    // The rewritten JSON text, built in the order nlohmann reports its events.
    std::string text;
    // The deepest nesting seen, used to size the parser's depth limit.
    std::size_t deepest = 0;

    bool null() { return value("null"); }
    bool boolean(bool v) { return value(v ? "true" : "false"); }
    bool number_integer(Json::number_integer_t v) { return value(std::to_string(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(std::to_string(v)); }
    // Floats, including integers too large for 64 bits that nlohmann read as doubles, are printed
    // back in nlohmann's own form, which simdjson accepts.
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(Json(v).dump()); }
    bool string(Json::string_t& v) { return value(Json(v).dump()); }
    bool binary(Json::binary_t&) { return false; } // JSON text has none
    bool start_object(std::size_t) { return open('{'); }
    bool end_object() { return close('}'); }
    bool start_array(std::size_t) { return open('['); }
    bool end_array() { return close(']'); }
    // A key is written with its comma; the value that follows must not add another, which
    // m_afterKey prevents.
    bool key(Json::string_t& name)
    {
        separate();
        text += Json(name).dump();
        text += ':';
        m_afterKey = true;
        return true;
    }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        // Rethrows nlohmann's own exception, so text that is not JSON fails as Json::parse would
        // report it.
        throw error;
    }

private:
    void separate()
    {
        // std::exchange clears the "nothing written yet" flag and returns its old value, so a
        // comma goes before every item but the first. For example, in [1,2] the flag is 1 before 1
        // (no comma) and 0 before 2 (comma).
        if (m_afterKey)
            m_afterKey = false;
        else if (!m_first.empty() && !std::exchange(m_first.back(), char(0)))
            text += ',';
    }
    bool value(const std::string& token)
    {
        separate();
        text += token;
        return true;
    }
    bool open(char bracket)
    {
        separate();
        text += bracket;
        // Each new container starts with its flag set, as nothing has been written in it yet.
        m_first.push_back(1);
        deepest = std::max(deepest, m_first.size());
        return true;
    }
    bool close(char bracket)
    {
        // A closing bracket never takes a comma, so separate is not called.
        text += bracket;
        m_first.pop_back();
        return true;
    }

    std::vector<char> m_first; // per open container: nothing written in it yet
    bool m_afterKey = false;
};

// Text simdjson refuses: either not JSON, or JSON beyond its limits (nesting
// over 1024 levels, integers beyond 64 bits), which is rewritten and read again.
ResponseAPI readRefused(std::string_view text)
{
    Rewriter rewriter;
    // Throws on text that is not JSON; otherwise the rewritten text and depth are complete.
    Json::sax_parse(text.begin(), text.end(), &rewriter);
    simdjson::dom::parser parser;
    element root;
    const auto error =
        parser.allocate(rewriter.text.size(), std::max(rewriter.deepest + 1, simdjson::DEFAULT_MAX_DEPTH));
    if (!error && parser.parse(simdjson::padded_string(rewriter.text)).get(root) == simdjson::SUCCESS)
        return readEnvelope(root);
    qCWarning(lcApp) << "An answer was read from a tree: simdjson refused its rewritten text";
    // Last resort: parses the original text into a tree and reads it with ResponseAPI::fromJson.
    return ResponseAPI::fromJson(Json::parse(text.begin(), text.end()));
}

} // namespace

ResponseAPI EnvelopeReader::read(std::string_view text)
{
    // A leading byte order mark is skipped, as nlohmann's parser does.
    std::string_view body = text;
    // Only the simdjson path needs the mark removed; readRefused gets the full text because
    // nlohmann skips the mark itself.
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    // One parser and buffer per thread, reused across calls. The parsed root is valid only until
    // this thread's next read.
    thread_local Scratch scratch;
    element root;
    if (scratch.parse(body).get(root) == simdjson::SUCCESS)
        return readEnvelope(root);
    return readRefused(text);
}
