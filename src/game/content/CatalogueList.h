#pragma once

#include <cstddef>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/content/PlaneCatalogue.h"

namespace propwash {

// What a catalogue file holds: one JSON object with a list of entry objects under `key`.
struct CatalogueListFormat {
    std::string fileName;    // its name in the content directory
    std::string key;         // the list's key, also the word for its entries in errors ("planes")
    std::string entryLabel;  // names one entry in errors: "<label> <index>: <reason>"
    std::size_t minEntries = 0;
    std::size_t maxEntries = std::numeric_limits<std::size_t>::max();
};

// The loading skeleton the catalogues share: reads the file whole, checks the list's shape and size,
// reads it entry by entry and finally checks the whole list. The first fault fails the load: the
// entries come back empty and the reason names the file and the entry. Never throws.
template <typename Entry>
class CatalogueList {
public:
    // Reads the entry at `index` into `out`; false with the reason in `error`.
    using ReadEntry = bool (*)(const nlohmann::json& entry, int index, Entry& out, std::string& error);
    // A rule over the whole list, checked once every entry has been read.
    using CheckList = bool (*)(const std::vector<Entry>& entries, std::string& error);

    CatalogueList(CatalogueListFormat format, ReadEntry readEntry, CheckList checkList = nullptr)
        : _format(std::move(format)), _readEntry(readEntry), _checkList(checkList) {}

    // Loads `path`, or the format's file in the content directory when `path` is empty.
    bool LoadFromFile(const std::string& path, std::vector<Entry>& entries, std::string& error) const {
        const std::string file = path.empty() ? PlaneCatalogue::ContentDirectory() + "/" + _format.fileName : path;
        std::ifstream in(file, std::ios::binary);
        if (!in) return Fail("cannot open " + file, entries, error);
        std::stringstream text;
        text << in.rdbuf();
        if (!LoadFromText(text.str(), entries, error)) {
            error = file + ": " + error;
            return false;
        }
        return true;
    }

    bool LoadFromText(std::string_view jsonText, std::vector<Entry>& entries, std::string& error) const {
        entries.clear();
        error.clear();
        const nlohmann::json root = nlohmann::json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
        if (root.is_discarded()) return Fail("not valid JSON", entries, error);
        if (!root.is_object() || !root.contains(_format.key) || !root[_format.key].is_array())
            return Fail("expected an object with a \"" + _format.key + "\" list", entries, error);
        const nlohmann::json& list = root[_format.key];
        if (list.size() < _format.minEntries || list.size() > _format.maxEntries)
            return Fail(SizeError(list.size()), entries, error);
        std::vector<Entry> read;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int index = static_cast<int>(i);
            const std::string label = _format.entryLabel + " " + std::to_string(index) + ": ";
            if (!list[i].is_object()) return Fail(label + "must be an object", entries, error);
            Entry entry;
            std::string reason;
            if (!_readEntry(list[i], index, entry, reason)) return Fail(label + reason, entries, error);
            read.push_back(std::move(entry));
        }
        std::string reason;
        if (_checkList != nullptr && !_checkList(read, reason)) return Fail(reason, entries, error);
        entries = std::move(read);
        return true;
    }

private:
    std::string SizeError(std::size_t found) const {
        const std::string expected =
            _format.maxEntries == std::numeric_limits<std::size_t>::max()
                ? "at least " + std::to_string(_format.minEntries)
                : std::to_string(_format.minEntries) + " to " + std::to_string(_format.maxEntries);
        return "expected " + expected + " " + _format.key + ", found " + std::to_string(found);
    }

    static bool Fail(std::string reason, std::vector<Entry>& entries, std::string& error) {
        entries.clear();
        error = std::move(reason);
        return false;
    }

    CatalogueListFormat _format;
    ReadEntry _readEntry;
    CheckList _checkList;
};

}  // namespace propwash
