#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/LruCache.h"
#include "render/FontFiles.h"
#include "render/TextMeasurer.h"
#include "render/TextRun.h"

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace propwash::platform {

// SDL_ttf fonts opened on demand, one per (pixel size, bold, italic), the least recently used
// closed first. A font file that cannot be opened is logged once and then draws nothing.
class FontCache : public TextMeasurer {
public:
    explicit FontCache(FontFiles files);
    ~FontCache() override;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    void SetFontFiles(FontFiles files);
    const FontFiles& Files() const { return _files; }

    // The font for the style, or nullptr when its file cannot be opened.
    TTF_Font* Get(const TextRunStyle& style);

    int Width(std::string_view utf8, const TextRunStyle& style) override;
    FontMetrics Metrics(const TextRunStyle& style) override;

    static constexpr int kMaxFontPx = 512;

private:
    struct FontKey {
        int px;
        bool bold;
        bool italic;
        friend bool operator==(const FontKey&, const FontKey&) = default;
    };
    struct FontKeyHash {
        std::size_t operator()(const FontKey& key) const {
            return std::hash<int>()(key.px * 4 + (key.bold ? 2 : 0) + (key.italic ? 1 : 0));
        }
    };
    struct FontCloser {
        void operator()(TTF_Font* font) const;
    };
    using FontHandle = std::unique_ptr<TTF_Font, FontCloser>;

    TTF_Font* Open(const FontKey& key);
    static FontKey KeyOf(const TextRunStyle& style);

    FontFiles _files;
    bool _ttfReady = false;
    LruCache<FontKey, FontHandle, FontKeyHash> _fonts{48, 48};
    std::set<std::string> _reportedFailures;  // font files already logged as unreadable
    std::string _scratch;                     // NUL-terminated copy for SDL_ttf calls
};

}  // namespace propwash::platform
