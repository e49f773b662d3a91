/*
 * Streams a JSON envelope through nlohmann's SAX interface so that the record lists under five
 * known keys are decoded one element at a time rather than held as one tree. Each list element is
 * built in m_element, with m_open as the stack of containers still open, and is handed to its
 * record's fromJson once that stack empties. Every other envelope member is built into m_envelope.
 * read then builds a ResponseAPI from m_envelope and moves the streamed lists into it. The first
 * fromJson failure is kept and rethrown only after the whole text has parsed.
 */
#include "nlohmann_envelope_reader.h"

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/supplier.h"

#include <array>

// Per-list operations: start creates an empty list, append decodes one element, reset drops a list
// whose key repeats, and take moves a streamed list into the result.
struct NlohmannEnvelopeReader::ListKey
{
    const char* name;
    void (*start)(ResponseAPI&);
    void (*append)(ResponseAPI&, const Json&, const char*);
    void (*reset)(ResponseAPI&);
    void (*take)(ResponseAPI& into, ResponseAPI& from);
};

namespace {

// Field points to an optional list member of ResponseAPI. Captureless lambdas convert to the plain
// function pointers that ListKey holds.
template <class Record, std::optional<QList<std::shared_ptr<Record>>> ResponseAPI::*Field>
constexpr NlohmannEnvelopeReader::ListKey listKey(const char* name)
{
    return {
        name,
        [](ResponseAPI& r) { (r.*Field).emplace(); },
        [](ResponseAPI& r, const Json& element, const char* key) {
            (r.*Field)->append(std::make_shared<Record>(Record::fromJson(json::asObject(element, key))));
        },
        [](ResponseAPI& r) { (r.*Field).reset(); },
        [](ResponseAPI& into, ResponseAPI& from) {
            // Only lists that appeared in the text overwrite; any other list keeps what
            // ResponseAPI::fromJson set.
            if (from.*Field)
                into.*Field = std::move(from.*Field);
        },
    };
}

const std::array<NlohmannEnvelopeReader::ListKey, 5> listKeys{
    listKey<AuthUsers, &ResponseAPI::authUsers>("auth_users"),
    listKey<Client, &ResponseAPI::clients>("clients"),
    listKey<Supplier, &ResponseAPI::suppliers>("suppliers"),
    listKey<Knife, &ResponseAPI::knifes>("knifes"),
    listKey<Classification, &ResponseAPI::classifications>("classifications"),
};

// A linear search over the five entries; nullptr for any other key.
const NlohmannEnvelopeReader::ListKey* findListKey(const std::string& key)
{
    for (const auto& entry : listKeys)
        if (key == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

ResponseAPI NlohmannEnvelopeReader::read(std::string_view text)
{
    NlohmannEnvelopeReader reader;
    // parse_error throws, so text that is not JSON leaves here before any stored fault is looked
    // at.
    Json::sax_parse(text.begin(), text.end(), &reader);
    if (reader.m_fault)
        std::rethrow_exception(reader.m_fault);
    // fromJson sees the envelope without the streamed list members.
    ResponseAPI result = ResponseAPI::fromJson(reader.m_envelope);
    for (const auto& entry : listKeys)
        entry.take(result, reader.m_lists);
    return result;
}

Json* NlohmannEnvelopeReader::place(Json&& value)
{
    // Inside an open container, the value becomes an array entry or an object member under m_key.
    if (!m_open.empty()) {
        Json& container = *m_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        // Moves the key in; a repeated key keeps its place and takes the later value.
        auto [it, added] = container.get_ref<Json::object_t&>().emplace(std::move(m_key), std::move(value));
        if (!added)
            it->second = std::move(value);
        return &it->second;
    }
    // At list level, the value is a whole element; a container element is also pushed onto m_open
    // by its caller.
    if (m_list) {
        m_element = std::move(value);
        return &m_element;
    }
    // A member of the root object outside any streamed list.
    if (m_inEnvelope) {
        Json& slot = m_envelope[m_key];
        slot = std::move(value);
        return &slot;
    }
    // A root that is not an object: ResponseAPI::fromJson refuses it.
    m_started = true;
    m_envelope = std::move(value);
    return &m_envelope;
}

void NlohmannEnvelopeReader::finishElement()
{
    // Acts only when a whole element is done. In {"knifes":[{"a":[1]}]}, the 1 and the inner
    // array's close are skipped, and the element is decoded when its object closes.
    if (!m_list || !m_open.empty())
        return;
    // A fault is raised only once the whole text has parsed, so that text which
    // is not JSON at all is reported as such, as with a parsed tree.
    if (!m_fault) {
        try {
            m_list->append(m_lists, m_element, m_list->name);
        } catch (const JsonFormatError&) {
            m_fault = std::current_exception();
        }
    }
    // Cleared so the next element starts from null.
    m_element = Json();
}

bool NlohmannEnvelopeReader::null()
{
    place(nullptr);
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::boolean(bool value)
{
    place(value);
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::number_integer(number_integer_t value)
{
    place(value);
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::number_unsigned(number_unsigned_t value)
{
    place(value);
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::number_float(number_float_t value, const string_t&)
{
    place(value);
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::string(string_t& value)
{
    place(std::move(value));
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::binary(binary_t& value)
{
    place(Json::binary(std::move(value)));
    finishElement();
    return true;
}

bool NlohmannEnvelopeReader::start_object(std::size_t)
{
    // The first object is the root envelope itself; it is not placed anywhere.
    if (!m_started) {
        m_started = true;
        m_inEnvelope = true;
        m_envelope = Json::object();
        return true;
    }
    m_open.push_back(place(Json::object()));
    return true;
}

bool NlohmannEnvelopeReader::key(string_t& value)
{
    // Only keys at envelope member level, outside a streamed list, replace earlier members.
    if (m_open.empty() && m_inEnvelope && !m_list) {
        // A repeated member replaces the earlier one, as in a parsed tree.
        m_envelope.erase(value);
        // A repeated list key also throws away the list streamed so far.
        if (const ListKey* entry = findListKey(value))
            entry->reset(m_lists);
    }
    m_key = std::move(value);
    return true;
}

bool NlohmannEnvelopeReader::end_object()
{
    if (m_open.empty()) {
        m_inEnvelope = false; // the root object is complete
        return true;
    }
    return close();
}

bool NlohmannEnvelopeReader::start_array(std::size_t)
{
    // An array at member level whose key names a list is streamed; arrays anywhere else are built
    // as ordinary trees.
    if (m_open.empty() && m_inEnvelope && !m_list) {
        if (const ListKey* entry = findListKey(m_key)) {
            m_list = entry;
            entry->start(m_lists);
            return true;
        }
    }
    m_open.push_back(place(Json::array()));
    return true;
}

bool NlohmannEnvelopeReader::end_array()
{
    // This closes the streamed list itself, not one of its elements.
    if (m_open.empty() && m_list) {
        m_list = nullptr;
        return true;
    }
    return close();
}

bool NlohmannEnvelopeReader::close()
{
    // Pops before finishing, so a container element is decoded once its last bracket closes.
    m_open.pop_back();
    finishElement();
    return true;
}
