// The envelope decoder against the nlohmann decoder it replaced: the same
// texts must give the same records, or the same exception with the same key
// and message. Generated envelopes cover every record and field variant; a
// table covers texts that are not JSON or hold JSON the fast parser refuses.

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/response_api.h"
#include "models/store_profile.h"
#include "models/supplier.h"
#include "nlohmann_envelope_reader.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <typeinfo>

namespace {

// Everything a decoded envelope holds, as text: its debugging text (every
// record but the knives in full) and each knife's map form, whose numbers
// keep all their digits.
QString describe(const ResponseAPI& r)
{
    QString text = r.toString();
    const auto addKnife = [&](const std::shared_ptr<Knife>& knife) {
        text += QLatin1Char('\n') + QString::fromStdString(knife->toJson().dump());
    };
    if (r.knife)
        addKnife(*r.knife);
    if (r.knifes)
        for (const auto& knife : *r.knifes)
            addKnife(knife);
    return text;
}

// The records, or the exception: its type, its key when it names one, its message.
template <class Read> QString outcome(Read read, std::string_view text)
{
    try {
        return QStringLiteral("records ") + describe(read(text));
    } catch (const JsonFormatError& e) {
        return QStringLiteral("format error at %1: %2")
            .arg(QString::fromStdString(e.key()), QString::fromUtf8(e.what()));
    } catch (const Json::exception& e) {
        return QStringLiteral("json exception %1 (%2): %3")
            .arg(QString::fromLatin1(typeid(e).name()))
            .arg(e.id)
            .arg(QString::fromUtf8(e.what()));
    }
}

QString newOutcome(std::string_view text)
{
    return outcome(ResponseAPI::fromBytes, text);
}

QString oldOutcome(std::string_view text)
{
    return outcome(NlohmannEnvelopeReader::read, text);
}

// Envelope texts written by hand from random choices, so that they can hold
// what a serializer never writes: repeated keys, escapes, both spellings.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed), m_faultRate(chance(0.35) ? 0.03 : 0.0) {}

    std::string envelope()
    {
        Members m;
        maybe(m, "message", [&] { return text(); });
        maybe(m, "available", [&] { return boolean(); });
        maybe(m, "slug", [&] { return text(); });
        maybe(m, pick({"catalogBaseUrl", "catalog_base_url"}), [&] { return text(); });
        maybe(m, "provider_sign_in", [&] { return list([&] { return text(); }); });
        maybe(m, "auth_user", [&] { return user(); });
        maybe(m, "auth_users", [&] { return list([&] { return user(); }); });
        maybe(m, "client", [&] { return contact(); });
        maybe(m, "clients", [&] { return list([&] { return contact(); }); });
        maybe(m, "supplier", [&] { return contact(); });
        maybe(m, "suppliers", [&] { return list([&] { return contact(); }); });
        maybe(m, "knife", [&] { return knife(); });
        maybe(
            m, "knifes", [&] { return list([&] { return knife(); }, 4); }, 0.8);
        maybe(m, "classification", [&] { return classification(); });
        maybe(m, "classifications", [&] { return list([&] { return classification(); }); });
        maybe(m, pick({"storeProfile", "store_profile"}), [&] { return store(); });
        maybe(
            m, "unknown", [&] { return anyValue(3); }, 0.2);
        return object(m);
    }

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

private:
    using Members = std::vector<std::pair<std::string, std::string>>;

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    std::string pick(std::initializer_list<const char*> options) { return *(options.begin() + below(options.size())); }

    // A member present most of the time; now and then null, written twice (the
    // later one counts) or of a wrong type.
    template <class Value> void maybe(Members& m, const std::string& key, Value value, double present = 0.6)
    {
        if (!chance(present))
            return;
        if (chance(0.1))
            m.emplace_back(key, chance(0.5) ? "null" : anyValue(1));
        if (chance(0.08))
            m.emplace_back(key, "null");
        else if (chance(m_faultRate))
            m.emplace_back(key, anyValue(2));
        else
            m.emplace_back(key, value());
    }

    static std::string object(const Members& members)
    {
        std::string text = "{";
        for (const auto& [key, value] : members)
            text += (text.size() > 1 ? "," : "") + quote(key) + ":" + value;
        return text + "}";
    }

    template <class Value> std::string list(Value value, std::size_t most = 3)
    {
        std::string text = "[";
        const std::size_t count = below(most + 1);
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + (chance(m_faultRate) ? anyValue(1) : value());
        return text + "]";
    }

    static std::string quote(const std::string& raw) { return "\"" + raw + "\""; }

    // Texts with accents, emoji, escapes and escaped surrogate pairs.
    std::string text()
    {
        static const char* const pieces[] = {
            "Faca",
            "Bowie",
            "Jos\xC3\xA9",
            "a\xC3\xA7o",
            "\xF0\x9F\x94\xAA",
            "\\u00e9",
            "\\ud83d\\ude00",
            "\\n",
            "\\\"",
            "\\\\",
            "\\/",
            "\\t",
            "\\u0041",
            " ",
            "\xE2\x82\xAC",
            "S\xC3\xA3o Paulo",
            "\\u20ac",
            "",
            "1",
            "\\u0000",
        };
        std::string raw;
        const std::size_t count = below(4);
        for (std::size_t i = 0; i < count; ++i)
            raw += pieces[below(std::size(pieces))];
        return quote(raw);
    }

    std::string boolean() { return chance(0.5) ? "true" : "false"; }

    std::string number()
    {
        if (chance(0.3))
            return digits();
        static const char* const numbers[] = {"0",
                                              "7",
                                              "-3",
                                              "1500",
                                              "4.97",
                                              "-0",
                                              "0.1",
                                              "1e3",
                                              "2.5E-3",
                                              "301.81",
                                              "1.0",
                                              "-0.0",
                                              "1e300",
                                              "123456789",
                                              "9007199254740993",
                                              "18446744073709551615",
                                              "-9223372036854775808",
                                              "4294967296.5",
                                              "3000000000",
                                              "-2147483649",
                                              "1E+2"};
        return numbers[below(std::size(numbers))];
    }

    // A number of up to 20 significant digits and any exponent a double holds,
    // where parsers that round differently would part.
    std::string digits()
    {
        std::string text = chance(0.3) ? "-" : "";
        text += char('1' + below(9));
        const std::size_t count = below(20);
        for (std::size_t i = 0; i < count; ++i)
            text += char('0' + below(10));
        if (chance(0.5)) {
            text.insert(text.size() - below(count + 1), ".");
            if (text.back() == '.')
                text += '0';
        }
        if (chance(0.4))
            text += "e" + std::to_string(int(below(600)) - 300);
        return text;
    }

    std::string number(bool asTextNow) { return asTextNow ? quote(number()) : number(); }

    std::string date()
    {
        static const char* const dates[] = {
            "2024-05-01T13:45:00Z",
            "2024-05-01T13:45:00.123Z",
            "2024-05-01T13:45:00.123456Z",
            "2024-05-01",
            "2024-05-01 13:45",
            "2024-05-01t13:45:00+03:00",
            "2024-12-31T23:30:00-0130",
            "2024-02-29T00:00:00,5Z",
            "2024-01-01T00:10:00+01",
        };
        Members m;
        if (chance(0.1))
            m.emplace_back("$date", "null");
        if (chance(0.9))
            m.emplace_back("$date", chance(m_faultRate * 3) ? quote("2024-13-01T00:00:00Z")
                                                            : quote(dates[below(std::size(dates))]));
        return object(m);
    }

    std::string oid()
    {
        Members m;
        if (chance(0.9))
            m.emplace_back("$oid", quote("66a1f0c2" + std::to_string(below(1000))));
        if (chance(0.05))
            m.emplace_back("$oid", "null");
        return object(m);
    }

    // Any JSON value, nested up to `depth`.
    std::string anyValue(int depth)
    {
        switch (below(depth > 0 ? 7 : 5)) {
        case 0:
            return "null";
        case 1:
            return boolean();
        case 2:
            return number();
        case 3:
            return text();
        case 4:
            return quote("12.5");
        case 5: {
            Members m;
            for (std::size_t i = below(3); i > 0; --i)
                m.emplace_back(pick({"a", "b", "a"}), anyValue(depth - 1));
            return object(m);
        }
        default:
            return list([&] { return anyValue(depth - 1); });
        }
    }

    std::string user()
    {
        Members m;
        maybe(m, "_id", [&] { return oid(); });
        maybe(m, "uid", [&] { return text(); });
        maybe(m, "email", [&] { return text(); });
        maybe(m, "provider_sign_in", [&] { return list([&] { return text(); }); });
        maybe(m, "provider_all", [&] {
            return list([&] {
                Members p;
                maybe(p, "provider_id", [&] { return text(); });
                maybe(p, "email", [&] { return text(); });
                maybe(p, "photo_url", [&] { return text(); });
                return object(p);
            });
        });
        maybe(m, "admin", [&] { return boolean(); });
        maybe(m, "created", [&] { return date(); });
        maybe(m, "updated", [&] { return date(); });
        return object(m);
    }

    std::string contact()
    {
        static const char* const keys[] = {
            "firstName", "lastName", "documentType", "documentNumber", "stateRegistration",
            "email",     "website",  "facebook",     "instagram",      "phone",
            "mobile",    "street",   "number",       "complement",     "neighborhood",
            "city",      "state",    "postalCode",   "country",        "photo",
            "notes"};
        Members m;
        maybe(m, "_id", [&] { return oid(); });
        maybe(
            m, "auth_user", [&] { return user(); }, 0.3);
        for (const char* key : keys)
            maybe(m, key, [&] { return text(); });
        maybe(m, "created", [&] { return date(); });
        maybe(m, "updated", [&] { return date(); });
        shuffle(m);
        return object(m);
    }

    std::string classification()
    {
        Members m;
        maybe(m, "_id", [&] { return oid(); });
        for (const char* key : {"name", "acronym", "description"})
            maybe(m, key, [&] { return text(); });
        maybe(m, "created", [&] { return date(); });
        maybe(m, "updated", [&] { return date(); });
        return object(m);
    }

    std::string store()
    {
        Members m;
        maybe(
            m, "id", [&] { return text(); }, 0.3);
        maybe(m, "_id", [&] { return oid(); });
        for (const char* key : {"storeName", "store_name", "slug", "description", "logo", "banner", "whatsapp",
                                "instagram", "facebook", "website", "city", "state", "country"})
            maybe(m, key, [&] { return text(); });
        for (const char* key : {"isActive", "is_active"})
            maybe(
                m, key, [&] { return boolean(); }, 0.4);
        shuffle(m);
        return object(m);
    }

    std::string knife()
    {
        static const char* const texts[] = {"model",          "knifeCode",   "steelType",      "constructionType",
                                            "totalLength",    "bladeLength", "bladeWidth",     "spineThickness",
                                            "handleMaterial", "sheath",      "knifeMakerName", "purchaseDate",
                                            "notes",          "status"};
        Members m;
        maybe(m, "_id", [&] { return oid(); });
        maybe(
            m, "auth_user", [&] { return user(); }, 0.4);
        maybe(
            m, "supplier", [&] { return contact(); }, 0.4);
        maybe(
            m, "classification", [&] { return classification(); }, 0.4);
        for (const char* key : texts)
            maybe(m, key, [&] { return text(); });
        for (const char* key : {"purchaseValueBRL", "usdExchangeRate", "purchaseValueUSD", "sellingPrice"})
            maybe(m, key, [&] { return number(chance(m_faultRate * 3)); });
        maybe(m, "photos", [&] { return list([&] { return chance(0.15) ? anyValue(2) : text(); }); });
        for (const char* key : {"isPublic", "is_public", "showPrice", "show_price", "highlighted"})
            maybe(
                m, key, [&] { return boolean(); }, 0.4);
        for (const char* key :
             {"publicTitle", "public_title", "publicDescription", "public_description", "publicSlug", "public_slug"})
            maybe(
                m, key, [&] { return text(); }, 0.4);
        for (const char* key : {"viewsCount", "views_count"})
            maybe(
                m, key, [&] { return number(chance(m_faultRate * 3)); }, 0.4);
        maybe(
            m, "publishedAt", [&] { return text(); }, 0.4);
        maybe(
            m, "published_at", [&] { return anyValue(2); }, 0.4);
        maybe(m, "created", [&] { return date(); });
        maybe(m, "updated", [&] { return date(); });
        maybe(
            m, "extra", [&] { return anyValue(2); }, 0.1);
        shuffle(m);
        return object(m);
    }

    // Keys in another order now and then; a repeated key keeps the order of its values.
    void shuffle(Members& m)
    {
        if (!chance(0.3))
            return;
        std::vector<std::string> keys;
        for (const auto& member : m)
            if (std::find(keys.begin(), keys.end(), member.first) == keys.end())
                keys.push_back(member.first);
        std::shuffle(keys.begin(), keys.end(), m_random);
        const auto rank = [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key); };
        std::stable_sort(m.begin(), m.end(),
                         [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    }

    std::mt19937 m_random;
    double m_faultRate;
};

std::string nested(int depth, const std::string& inner)
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

} // namespace

class TestDecoderDifferential : public QObject
{
    Q_OBJECT

private slots:
    // Each seed gives an envelope, the same text cut short and the same text
    // with one byte changed.
    void generated_data()
    {
        QTest::addColumn<uint>("seed");
        for (uint seed = 1; seed <= 300; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void generated()
    {
        QFETCH(uint, seed);
        Generator generator(seed);
        const std::string text = generator.envelope();
        const std::string cut = text.substr(0, generator.below(text.size()));
        std::string changed = text;
        changed[generator.below(text.size())] = char(generator.below(256));
        for (const std::string& input : {text, cut, changed})
            QCOMPARE(newOutcome(input), oldOutcome(input));
    }

    // At least some generated envelopes must read, or the comparison above proves little.
    void generatedMostlyRead()
    {
        int read = 0;
        for (uint seed = 1; seed <= 300; ++seed)
            read += newOutcome(Generator(seed).envelope()).startsWith(u"records ");
        QVERIFY2(read > 150, qPrintable(QString::number(read)));
    }

    void handWritten_data()
    {
        QTest::addColumn<QByteArray>("input");
        const QByteArray knife = R"({"model":"Bowie","sellingPrice":10,"created":{"$date":"2024-05-01T13:45:00Z"}})";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank") << QByteArray(" \n");
        QTest::newRow("cut inside a list") << QByteArray(R"({"knifes":[)" + knife);
        QTest::newRow("cut inside a text") << QByteArray("{\"message\":\"ab");
        QTest::newRow("trailing text") << QByteArray(R"({"message":"ok"} x)");
        QTest::newRow("two roots") << QByteArray("{}{}");
        QTest::newRow("trailing comma") << QByteArray(R"({"knifes":[{},]})");
        QTest::newRow("mismatched brackets") << QByteArray(R"({"knifes":[}})");
        QTest::newRow("bad literal in an unread key") << QByteArray(R"({"other":tru,"message":"ok"})");
        QTest::newRow("bad number in an unread key") << QByteArray(R"({"other":01})");
        QTest::newRow("single quotes") << QByteArray("{'message':'ok'}");
        QTest::newRow("control character in a text") << QByteArray("{\"message\":\"a\x01\"}");
        QTest::newRow("invalid UTF-8 in a text") << QByteArray("{\"message\":\"a\xC3\"}");
        QTest::newRow("invalid UTF-8 in a key") << QByteArray("{\"m\xFF\":1}");
        QTest::newRow("encoded surrogate") << QByteArray("{\"message\":\"\xED\xA0\x80\"}");
        QTest::newRow("lone high surrogate") << QByteArray(R"({"message":"\ud800"})");
        QTest::newRow("lone low surrogate") << QByteArray(R"({"message":"\udc00"})");
        QTest::newRow("bad escape") << QByteArray(R"({"message":"\x"})");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"message\":\"ok\"}");
        QTest::newRow("half a byte order mark") << QByteArray("\xEF\xBB{}");
        QTest::newRow("nul after the text") << QByteArray("{}\0", 3);
        QTest::newRow("number too large") << QByteArray(R"({"knife":{"sellingPrice":1e400}})");
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"({"knife":{"sellingPrice":123456789012345678901234567890}})");
        QTest::newRow("integer beyond 64 bits, unread") << QByteArray(R"({"other":-99999999999999999999})");
        QTest::newRow("views beyond int") << QByteArray(R"({"knife":{"viewsCount":-1e12,"views_count":5}})");
        QTest::newRow("deep nesting, unread")
            << QByteArray("{\"other\":" + QByteArray::fromStdString(nested(3000, "1")) + ",\"message\":\"ok\"}");
        QTest::newRow("deep nesting in a photo")
            << QByteArray("{\"knife\":{\"photos\":[" + QByteArray::fromStdString(nested(1500, "{}")) + "]}}");
        QTest::newRow("deep nesting at a text")
            << QByteArray("{\"message\":" + QByteArray::fromStdString(nested(2000, "")) + "}");
        QTest::newRow("deep nesting, cut short")
            << QByteArray::fromStdString("{\"other\":" + nested(3000, "").substr(0, 4000));
        QTest::newRow("price as text") << QByteArray(R"({"knifes":[)" + knife + R"(,{"sellingPrice":"10"}]})");
        QTest::newRow("list fault first, beside a long integer")
            << QByteArray(R"({"message":5,"other":-99999999999999999999,"knifes":[{"model":5}]})");
        QTest::newRow("list fault first, beside deep nesting")
            << QByteArray("{\"client\":{\"city\":1},\"other\":" + QByteArray::fromStdString(nested(1500, "")) +
                          ",\"clients\":[{\"city\":2}]}");
        QTest::newRow("list fault before a member fault") << QByteArray(R"({"message":5,"knifes":[{"model":5}]})");
        QTest::newRow("member faults in reading order") << QByteArray(R"({"slug":5,"message":5})");
        QTest::newRow("fault in a replaced list") << QByteArray(R"({"knifes":[{"model":5}],"knifes":[]})");
        QTest::newRow("replaced list") << QByteArray(R"({"knifes":[)" + knife + R"(],"knifes":[{},{}]})");
        QTest::newRow("list replaced by null") << QByteArray(R"({"knifes":[)" + knife + R"(],"knifes":null})");
        QTest::newRow("list replaced by text") << QByteArray(R"({"knifes":[],"knifes":"x"})");
        QTest::newRow("text replaced by list") << QByteArray(R"({"knifes":"x","knifes":[{}]})");
        QTest::newRow("repeated key, later wins") << QByteArray(R"({"knife":{"model":5,"model":"ok"}})");
        QTest::newRow("repeated key, later wrong") << QByteArray(R"({"knife":{"model":"ok","model":5}})");
        QTest::newRow("repeated date") << QByteArray(R"({"knife":{"created":{"$date":"x","$date":null}}})");
        QTest::newRow("escaped key") << QByteArray(R"({"knife":{"mod\u0065l":"ok"}})");
        QTest::newRow("spelling with null first") << QByteArray(R"({"knife":{"publicTitle":null,"public_title":"t"}})");
        QTest::newRow("wrong second spelling") << QByteArray(R"({"knife":{"show_price":"yes"}})");
        QTest::newRow("wrong first spelling") << QByteArray(R"({"knife":{"isPublic":1,"is_public":true}})");
        QTest::newRow("publication time of any type")
            << QByteArray(R"({"knife":{"published_at":{"b":[1.5,-0,1e2,"\u00e9"],"a":null,"b":true}}})");
        QTest::newRow("photos of any type")
            << QByteArray(R"({"knife":{"photos":["a",1,2.50,{"x":"\n"},[],null,false]}})");
        QTest::newRow("store identifier in both forms")
            << QByteArray(R"({"store_profile":{"id":null,"_id":{"$oid":"p1"}},"storeProfile":null})");
        QTest::newRow("store identifier of a wrong type")
            << QByteArray(R"({"storeProfile":{"id":5,"_id":{"$oid":"p1"}}})");
        QTest::newRow("provider list of texts") << QByteArray(R"({"auth_user":{"provider_all":["password"]}})");
        QTest::newRow("array root") << QByteArray(R"([{"knifes":[]}])");
        QTest::newRow("number root") << QByteArray("5");
    }

    void handWritten()
    {
        QFETCH(QByteArray, input);
        const std::string text = input.toStdString();
        QCOMPARE(newOutcome(text), oldOutcome(text));
    }
};

QTEST_GUILESS_MAIN(TestDecoderDifferential)
#include "test_decoder_differential.moc"
