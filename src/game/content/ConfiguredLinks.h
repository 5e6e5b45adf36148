#pragma once

#include <string>
#include <string_view>

namespace propwash {

// The web addresses the game opens in the browser (data/links.json): the maker's news channel
// (settings) and the app's store page (the update notice). Never throws; a file that cannot be read
// leaves both empty and says why in Error(), and the buttons then open nothing.
class ConfiguredLinks {
public:
    // Loads `path`, or data/links.json of the content directory when `path` is empty.
    bool LoadFromFile(const std::string& path = {});
    bool LoadFromText(std::string_view jsonText);

    const std::string& NewsChannelUrl() const { return _newsChannelUrl; }
    const std::string& StorePageUrl() const { return _storePageUrl; }
    const std::string& Error() const { return _error; }


private:
    std::string _newsChannelUrl;
    std::string _storePageUrl;
    std::string _error;
};

}  // namespace propwash
