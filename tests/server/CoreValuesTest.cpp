/*
 * Checks the small value helpers of the server core: email parsing, UTF-8 validation, ISO time,
 * random tokens, token hashes and the CPU quota. The tests are independent and need no storage or
 * service; most walk a table of inputs and print the failing input. Their cases sit on the edges
 * of the accepted ranges, so a changed limit or rounding shows up here.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "server/core/CoreBudget.h"
#include "server/core/EmailAddress.h"
#include "server/core/IsoTime.h"
#include "server/core/RandomToken.h"
#include "server/core/TokenHash.h"
#include "server/core/Utf8.h"

namespace propwash::server {
namespace {

TEST(EmailAddressTest, AcceptsAddressesPlayersTypeAndFoldsThemForComparison) {
    struct Case {
        const char* typed;
        const char* compared;
    };
    // Outer spaces and the newline are trimmed and Latin capitals lowered, while dots and the +tag
    // stay. The Cyrillic address is already in lower case, so it proves only that such letters are
    // accepted, not that their capitals are folded.
    const std::vector<Case> cases = {
        {"pilot@mail.ru", "pilot@mail.ru"},
        {"Pilot.Ivanov@Mail.RU", "pilot.ivanov@mail.ru"},
        {"  ace+propwash@yandex.ru \n", "ace+propwash@yandex.ru"},
        {"a_b-c@sub.domain-x.com", "a_b-c@sub.domain-x.com"},
        {"лётчик@почта.рф", "лётчик@почта.рф"},
    };
    for (const Case& c : cases) {
        std::optional<EmailAddress> parsed = EmailAddress::Parse(c.typed);
        ASSERT_TRUE(parsed.has_value()) << c.typed;
        EXPECT_EQ(parsed->Normalized(), c.compared);
    }
}

TEST(EmailAddressTest, RefusesWhatCannotBeAnAddress) {
    // The built strings exceed length limits: a local part of 65 characters where mail allows 64,
    // a domain label of 64 where DNS allows 63, and a whole address of 2 + 250 + 3 = 255
    // characters. The last entry is not valid UTF-8.
    const std::vector<std::string> refused = {
        "",
        "guest",
        "pilot",
        "pilot@",
        "@mail.ru",
        "pilot@mail",
        "pi lot@mail.ru",
        "pilot@@mail.ru",
        "pilot@mail@ru.ru",
        ".pilot@mail.ru",
        "pilot.@mail.ru",
        "pi..lot@mail.ru",
        "pilot@-mail.ru",
        "pilot@mail-.ru",
        "pilot@mail..ru",
        "pilot@mail.ru.",
        "\"quoted\"@mail.ru",
        "pilot@[127.0.0.1]",
        std::string(65, 'a') + "@mail.ru",
        "pilot@" + std::string(64, 'a') + ".ru",
        "a@" + std::string(250, 'b') + ".ru",
        "pilot\xff@mail.ru",
    };
    for (const std::string& text : refused) EXPECT_FALSE(EmailAddress::Parse(text).has_value()) << text;
}

TEST(Utf8Test, ValidatesAndCountsCodePoints) {
    struct Case {
        std::string text;
        bool valid;
        std::size_t codePoints;
    };
    // The Cyrillic word takes 12 bytes but counts as 6, so a byte count would fail. For invalid
    // texts the count is a filler and is not compared.
    const std::vector<Case> cases = {
        {"", true, 0},
        {"Data", true, 4},
        {"пароль", true, 6},
        {"\xF0\x9F\x9B\xA9", true, 1},      // an aeroplane emoji, four bytes
        {"\xC0\xAF", false, 0},             // overlong '/'
        {"\xED\xA0\x80", false, 0},         // a lone surrogate
        {"\xF4\x90\x80\x80", false, 0},     // above U+10FFFF
        {"abc\xD0", false, 0},              // cut in the middle of a letter
        {"\x80", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::IsValid(c.text), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(Utf8::CountCodePoints(c.text), c.codePoints) << c.text;
        }
    }
}

TEST(IsoTimeTest, FormatsUtcWithMilliseconds) {
    using namespace std::chrono;
    // The extra 900 microseconds must be cut off, not rounded: 7.9 ms prints as .007, not .008.
    const system_clock::time_point instant =
        sys_days{year{2026} / 12 / 23} + hours(3) + minutes(48) + seconds(28) + milliseconds(7) + microseconds(900);
    EXPECT_EQ(IsoTime::Format(instant), "2026-12-23T03:48:28.007Z");
    EXPECT_EQ(IsoTime::FromUnixMilliseconds(0), "1970-01-01T00:00:00.000Z");
    // A leap day in a century year, which exists because 2000 is divisible by 400.
    EXPECT_EQ(IsoTime::FromUnixMilliseconds(951782400000), "2000-02-29T00:00:00.000Z");
    // Before 1970 the milliseconds still count forwards within the second.
    EXPECT_EQ(IsoTime::FromUnixMilliseconds(-1), "1969-12-31T23:59:59.999Z");
}

TEST(TokenTest, TokensAreLongRandomHexAndHashesAreStableSha256) {
    // The argument counts bytes, and each byte becomes two hex digits, hence 64 characters.
    const std::string first = RandomToken::Hex(32);
    const std::string second = RandomToken::Hex(32);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);

    EXPECT_EQ(TokenHash::Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The two-part form hashes the parts joined by a colon. The prefix keeps the hash of one text
    // different for each use, as the next check shows.
    EXPECT_EQ(TokenHash::Of("customid", "device-1"), TokenHash::Of("customid:device-1"));
    EXPECT_NE(TokenHash::Of("customid", "device-1"), TokenHash::Of("session", "device-1"));
}

TEST(CoreBudgetTest, ACgroupQuotaGrantsItsCoresRoundedUp) {
    struct Case {
        const char* cpuMax;
        unsigned cores;  // 0: no quota
    };
    // The text holds a quota and a period: 200001 / 100000 is just over two cores and gives 3, and
    // 50000 / 100000 gives 1. A missing, negative or unreadable quota gives 0.
    const std::vector<Case> cases = {
        {"max 100000", 0},     {"200000 100000", 2}, {"200001 100000", 3}, {"50000 100000", 1},
        {"100000 100000", 1},  {"", 0},              {"garbage", 0},       {"-1 100000", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CoreBudget::CpuMaxCores(c.cpuMax), c.cores) << c.cpuMax;
    EXPECT_EQ(CoreBudget::QuotaCores(-1, 100000), 0u);  // cgroup v1's "unlimited"
    EXPECT_EQ(CoreBudget::QuotaCores(150000, 100000), 2u);
    // The result depends on the machine running the test, so only the lower bound can be checked.
    EXPECT_GE(CoreBudget::Read().cores, 1u);
}

}  // namespace
}  // namespace propwash::server
