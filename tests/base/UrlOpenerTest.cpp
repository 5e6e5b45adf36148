/*
 * Checks which addresses reach the desktop opener, what is logged about them, and how a program is
 * started. The first three tests inject a fake spawner that records each argument list and returns
 * a preset result, so no real process starts there. The last test calls the real spawning function
 * directly.
 */
#include <gtest/gtest.h>

#include "base/UrlOpener.h"
#include "tests/support/LogCapture.h"

using namespace propwash::platform;

namespace {

struct RecordingSpawner {
    std::vector<std::vector<std::string>> calls;
    bool succeeds = true;
    // The lambda holds a pointer to this object, so the spawner must outlive the opener and stay
    // at the same address.
    UrlOpener::Spawner Get() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return succeeds;
        };
    }
};

}  // namespace

TEST(UrlOpener, HandsOnlyPlainHttpAndHttpsAddressesToTheDesktopOpener) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The address with an embedded NUL passes its length, 20 characters plus the NUL and x making
    // 22; without it the string would end at the NUL and become a valid address.
    const std::vector<Case> cases = {
        {"https://t.me/propwash_news", true},
        {"http://example.com/path?x=1&y=2#top", true},
        {"HTTPS://Example.COM", true},
        {"https://example.com:8443/a%20b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://x y", false},
        {"http://x\ty", false},
        {"https://example.com/\nmore", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"http://", false},
        {"https://:443/", false},
        {"http:/example.com", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {" https://example.com", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a;b", false},
        {"https://пример.рф", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"-https://example.com", false},
        {"", false},
        {"https://" + std::string(3000, 'a') + ".com", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        // A fresh recorder per case keeps earlier calls out of the counts.
        RecordingSpawner spawner;
        UrlOpener opener(spawner.Get());
        EXPECT_EQ(opener.Open(c.url), c.opened) << c.url;
        if (c.opened) {
            // Fatal, because the next line indexes the first call.
            ASSERT_EQ(spawner.calls.size(), 1u) << c.url;
            EXPECT_EQ(spawner.calls[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(spawner.calls.empty()) << c.url;
        }
    }
}

TEST(UrlOpener, ReportsAnOpenerThatCannotStart) {
    RecordingSpawner spawner;
    spawner.succeeds = false;
    LogCapture log;
    EXPECT_FALSE(UrlOpener(spawner.Get()).Open("https://example.com"));
    // One call shows that the false came from the spawner, not from a rejected address.
    EXPECT_EQ(spawner.calls.size(), 1u);
    EXPECT_FALSE(log.Lines().empty());
}

TEST(UrlOpener, LogsNeitherQueryNorFragment) {
    RecordingSpawner spawner;
    LogCapture log;
    UrlOpener opener(spawner.Get());
    opener.Open("https://example.com/reset?token=SECRET123#frag");
    opener.Open("file:///x?token=SECRET456");
    // An empty log would satisfy the negative checks below.
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_TRUE(log.AnyContains("https://example.com/reset"));
    EXPECT_FALSE(log.AnyContains("SECRET"));
    EXPECT_FALSE(log.AnyContains("frag"));
    // The query is cut at the question mark and the newline becomes an underscore, so an address
    // cannot break a log line in two.
    EXPECT_EQ(UrlOpener::ForLog("http://a/b\nc?q"), "http://a/b_c");
}

TEST(UrlOpener, SpawnsAProgramWithoutAShell) {
    // "true" runs and exits; a shell would have been needed to make sense of the second word.
    EXPECT_TRUE(UrlOpener::SpawnDetached({"true", "; exit 1"}));
    LogCapture log;
    EXPECT_FALSE(UrlOpener::SpawnDetached({"propwash-no-such-program-anywhere"}));
    EXPECT_FALSE(UrlOpener::SpawnDetached({}));
}
