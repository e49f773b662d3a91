#pragma once

#include "models/json_support.h"
#include "models/response_api.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

// The envelope decoder the application used before its fast one: nlohmann's
// SAX parser, each list element built as a tree and read by its record's
// fromJson. Kept for the tests and the bench, which compare the two.
class NlohmannEnvelopeReader
{
public:
    // Throws Json::parse_error on text that is not JSON and JsonFormatError as
    // ResponseAPI::fromJson does.
    static ResponseAPI read(std::string_view text);

    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null();
    bool boolean(bool value);
    bool number_integer(number_integer_t value);
    bool number_unsigned(number_unsigned_t value);
    bool number_float(number_float_t value, const string_t&);
    bool string(string_t& value);
    bool binary(binary_t& value);
    bool start_object(std::size_t);
    bool key(string_t& value);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

    struct ListKey;

private:
    NlohmannEnvelopeReader() = default;

    // Puts a finished value (or a new container) where the parser is.
    Json* place(Json&& value);
    bool close();
    void finishElement();

    ResponseAPI m_lists;             // the streamed record lists
    Json m_envelope;                 // every other member of the envelope
    std::vector<Json*> m_open;       // containers of the value being built
    Json m_element;                  // the list element being built
    std::string m_key;               // the key of the value that comes next
    bool m_started = false;          // the root value has begun
    bool m_inEnvelope = false;       // inside the root object, at member level
    const ListKey* m_list = nullptr; // the list being streamed, if any
    std::exception_ptr m_fault;      // the first fault in a list element
};
