#include "engine/files/json_reader.h"

#include <json/reader.h>

#include <exception>
#include <memory>

namespace eng {

bool parseJson(std::string_view text, Json::Value& out, std::string* error) {
    out = Json::Value();
    auto fail = [&](std::string why) {
        // The reader's messages span lines; a log line must not.
        for (char& c : why) {
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        }
        while (!why.empty() && why.back() == ' ') why.pop_back();
        if (error) *error = why;
        return false;
    };
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        // The reader stops, by throwing, once it is this deep; what it read so far stays.
        builder["stackLimit"] = kMaxJsonDepth + 1;  // the containers and the value inside
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) {
            return fail(errors.empty() ? std::string("not valid JSON") : errors);
        }
        return true;
    } catch (const std::exception& e) {
        // Nesting past the limit ends here too ("Exceeded stackLimit").
        return fail(std::string("the reader stopped: ") + e.what());
    } catch (...) {
        return fail("the JSON parser failed");
    }
}

}  // namespace eng
