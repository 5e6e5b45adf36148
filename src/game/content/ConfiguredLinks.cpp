/*
 * Reads two optional web addresses from a JSON object and keeps them for the getters.
 * LoadFromFile() only fetches the text; LoadFromText() clears the earlier result, parses, and has
 * TakeLink() check each field. Both links are stored together or neither is.
 */
#include "game/content/ConfiguredLinks.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "shared/Log.h"
#include "base/UrlOpener.h"
#include "game/content/PlaneCatalogue.h"

namespace propwash {
namespace {

// A link the opener would refuse is dropped here, so that a bad file shows at start-up.
bool TakeLink(const nlohmann::json& document, const char* field, std::string& link, std::string& error) {
    // An absent field counts as success and leaves the link as it was, so a file may name one
    // address or none.
    const auto it = document.find(field);
    if (it == document.end()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + field + "\" is not text";
        return false;
    }
    const std::string value = it->get<std::string>();
    if (!platform::UrlOpener::IsOpenable(value)) {
        error = std::string("\"") + field + "\" is not an http or https address";
        return false;
    }
    link = value;
    return true;
}

}  // namespace

bool ConfiguredLinks::LoadFromFile(const std::string& path) {
    const std::string file =
        path.empty() ? (std::filesystem::path(PlaneCatalogue::ContentDirectory()) / "links.json").string() : path;
    std::ifstream in(file);
    if (!in) {
        _error = "cannot read " + file;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str());
}

bool ConfiguredLinks::LoadFromText(std::string_view jsonText) {
    _newsChannelUrl.clear();
    _storePageUrl.clear();
    _error.clear();
    // The last argument turns parse exceptions off; malformed text comes back as a discarded value
    // instead.
    const nlohmann::json document = nlohmann::json::parse(jsonText, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        _error = "the links file is not a JSON object";
        return false;
    }
    // Read into locals first: if the store link is refused, a good news link must not be kept on
    // its own.
    std::string news;
    std::string store;
    if (!TakeLink(document, "newsChannelUrl", news, _error) || !TakeLink(document, "storePageUrl", store, _error)) {
        return false;
    }
    _newsChannelUrl = std::move(news);
    _storePageUrl = std::move(store);
    return true;
}

}  // namespace propwash
