/*
 * Runs the prefs command inside the test process, with its words as a list and its output caught
 * in string streams. The fixture gives each test a fresh data directory and passes it with --data,
 * so a value set by one run is found by the next run of the same test. A second store stands for
 * the running game's and must stay as it was. Status 0 means the command was carried out, 1 that
 * the directory holds no store to read, and 2 that the arguments were refused.
 */
#include "game/save/PrefsCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using platform::RunPrefsCommand;
using testing::LogCapture;
using testing::ScopedStore;
using testing::TemporaryDirectory;

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

class PrefsCommandTest : public ::testing::Test {
protected:
    // Puts --data and the test's directory before the given words, so tests that need another
    // directory or a broken --data call RunPrefsCommand directly.
    CommandResult Run(std::vector<std::string> words) {
        std::vector<std::string> args{"--data", _dir.Path().string()};
        args.insert(args.end(), words.begin(), words.end());
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunPrefsCommand(args, out, err);
        return {status, out.str(), err.str()};
    }

    // Expects one JSON object on each line. A line that does not parse throws and fails the test,
    // and empty text gives an empty list.
    static std::vector<nlohmann::json> Lines(const std::string& text) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    TemporaryDirectory _dir;
    ScopedStore _gameStore;  // the command must hand the game's store back untouched
    LogCapture _log;
};

TEST_F(PrefsCommandTest, SetThenGetRoundTripsEveryType) {
    struct Case {
        const char* key;
        const char* type;
        const char* text;
        nlohmann::json value;
    };
    // The text is what would be typed on the command line, and the value is what get must print
    // for it.
    const std::vector<Case> cases{
        {"money", "float", "12.5", 12.5},
        {"record", "float", "0.1", 0.1f},
        {"trialCoupons", "int", "-42", -42},
        {"playerEmail", "string", "пилот@example.com", "пилот@example.com"},
        {"technicalWorks", "bool", "true", true},
        {"musicVolume", "plainfloat", "0.25", 0.25},
    };
    for (const Case& c : cases) {
        const CommandResult set = Run({"set", c.key, c.type, c.text});
        ASSERT_EQ(set.status, 0) << c.key << ": " << set.err;
        const CommandResult get = Run({"get", c.key, c.type});
        ASSERT_EQ(get.status, 0) << c.key;
        const auto lines = Lines(get.out);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["key"], c.key);
        EXPECT_EQ(lines[0]["type"], c.type);
        EXPECT_EQ(lines[0]["present"], true) << c.key;
        // The printed 0.1 parses to the double 0.1, while the expected 0.1f was widened to about
        // 0.10000000149. Both are narrowed to float first, or they would differ.
        if (lines[0]["value"].is_number_float()) {
            EXPECT_FLOAT_EQ(lines[0]["value"].get<float>(), c.value.get<float>()) << c.key;
        } else {
            EXPECT_EQ(lines[0]["value"], c.value) << c.key;
        }
    }
}

TEST_F(PrefsCommandTest, GetPrintsFieldsInOrderAndFloatsInShortestForm) {
    ASSERT_EQ(Run({"set", "record", "float", "0.1"}).status, 0);
    // The whole text is compared, since parsing it would hide the order of the fields and the way
    // the number is written.
    EXPECT_EQ(Run({"get", "record", "float"}).out, "{\"key\":\"record\",\"type\":\"float\",\"present\":true,\"value\":0.1}\n");
}

TEST_F(PrefsCommandTest, AbsentKeyShowsTheValueTheGameWouldRead) {
    ASSERT_EQ(Run({"set", "someOtherKey", "string", "x"}).status, 0);  // a store to read from
    // Some keys have a default of their own, 60 for targetFrameRate and 1.0 for musicVolume; the
    // others here show 0.0, empty text or false.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"get", "money", "float"}, R"({"key":"money","type":"float","present":false,"value":0.0})"},
        {{"get", "targetFrameRate", "int"}, R"({"key":"targetFrameRate","type":"int","present":false,"value":60})"},
        {{"get", "lastDayTasks", "string"}, R"({"key":"lastDayTasks","type":"string","present":false,"value":""})"},
        {{"get", "technicalWorks", "bool"}, R"({"key":"technicalWorks","type":"bool","present":false,"value":false})"},
        {{"get", "musicVolume", "plainfloat"}, R"({"key":"musicVolume","type":"plainfloat","present":false,"value":1.0})"},
    };
    for (const auto& [words, expected] : cases) {
        const CommandResult result = Run(words);
        // An absent key is an answer and not an error, as long as there is a store to read from.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, expected + "\n");
    }
}

// A mistyped --data must not pass for a fresh profile, nor leave an empty one behind.
TEST_F(PrefsCommandTest, ReadingCommandsWithoutAStoreCreateNothingAndExitWithOne) {
    // Two ways of having no store: a path whose parent does not exist either, and a directory that
    // exists but is empty.
    const std::filesystem::path missing = _dir.Path() / "no" / "such";
    const std::filesystem::path empty = _dir.Path() / "empty";
    std::filesystem::create_directory(empty);
    for (const std::filesystem::path& directory : {missing, empty}) {
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"get", "money", "float"}, std::vector<std::string>{"list"}}) {
            std::vector<std::string> args{"--data", directory.string()};
            args.insert(args.end(), words.begin(), words.end());
            std::ostringstream out;
            std::ostringstream err;
            EXPECT_EQ(RunPrefsCommand(args, out, err), 1) << directory << " " << words[0];
            EXPECT_EQ(out.str(), "");
            EXPECT_NE(err.str().find("nothing is saved in " + directory.string()), std::string::npos) << err.str();
        }
    }
    // Looks for the parent, so creating any part of the missing path would be noticed.
    EXPECT_FALSE(std::filesystem::exists(_dir.Path() / "no"));
    EXPECT_TRUE(std::filesystem::is_empty(empty));
}

TEST_F(PrefsCommandTest, ReadingLeavesTheStoreFileAsItWas) {
    ASSERT_EQ(Run({"set", "money", "float", "100"}).status, 0);
    // Taken after the set, so that only the two reading commands lie between the two looks at the
    // file.
    const auto before = std::filesystem::last_write_time(_dir.Path() / "prefs.sqlite");
    const auto size = std::filesystem::file_size(_dir.Path() / "prefs.sqlite");
    EXPECT_EQ(Run({"get", "money", "float"}).status, 0);
    EXPECT_EQ(Run({"list"}).status, 0);
    EXPECT_EQ(std::filesystem::last_write_time(_dir.Path() / "prefs.sqlite"), before);
    EXPECT_EQ(std::filesystem::file_size(_dir.Path() / "prefs.sqlite"), size);
}

TEST_F(PrefsCommandTest, HelpAnswersEveryCommandWithTheUsage) {
    // Help wins even where the rest of the command is incomplete: "set money --help" lacks the
    // type and the value, yet exits with 0 and prints nothing to the error stream.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"get", "--help"}, {"set", "money", "--help"}, {"list", "--help"}}) {
        const CommandResult result = Run(words);
        EXPECT_EQ(result.status, 0) << words.back();
        EXPECT_NE(result.out.find("usage: propwash prefs"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(_dir.Path())) << "help touches no store";
}

TEST_F(PrefsCommandTest, ListShowsOnlyDigestKeysForProtectedValues) {
    ASSERT_EQ(Run({"set", "money", "float", "100"}).status, 0);
    ASSERT_EQ(Run({"set", "isPlaneBuyed3", "bool", "true"}).status, 0);
    const CommandResult list = Run({"list"});
    ASSERT_EQ(list.status, 0);
    const auto lines = Lines(list.out);
    // Two entries for money, the value and its check, and one for the boolean.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(list.out.find("money"), std::string::npos);
    int digestKeys = 0;
    for (const auto& line : lines) {
        const std::string key = line["key"];
        if (key == "isPlaneBuyed3") {
            // list shows the stored form, so a boolean appears as a string holding T and not as a
            // bool.
            EXPECT_EQ(line["type"], "string");
            EXPECT_EQ(line["value"], "T");
            continue;
        }
        EXPECT_EQ(key.size(), 64u);
        EXPECT_EQ(line["type"], "int");
        EXPECT_TRUE(line["value"].is_number_integer());
        ++digestKeys;
    }
    EXPECT_EQ(digestKeys, 2);
}

TEST_F(PrefsCommandTest, TamperedProtectedValueReadsAbsent) {
    ASSERT_EQ(Run({"set", "money", "float", "100"}).status, 0);
    // Type string writes plain text under the key as given, so passing the digest itself replaces
    // the masked value entry of money.
    ASSERT_EQ(Run({"set", PlayerPrefsSafe::StringHash("money"), "string", "1"}).status, 0);
    EXPECT_EQ(Run({"get", "money", "float"}).out, R"({"key":"money","type":"float","present":false,"value":0.0})" "\n");
}

TEST_F(PrefsCommandTest, BadArgumentsExitWithTwoAndChangeNothing) {
    // 99999999999 does not fit 32 bits, and 1e39 is above the largest float, about 3.4e38. nan and
    // inf are refused although they are float values. A missing word, a surplus word, an empty key
    // and unknown command or type names are refused too.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"fetch", "money", "float"},
        {"get", "money"},
        {"get", "money", "double"},
        {"get", "", "int"},
        {"set", "money", "float"},
        {"set", "money", "int", "12.5"},
        {"set", "money", "int", "99999999999"},
        {"set", "money", "float", "lots"},
        {"set", "money", "float", "nan"},
        {"set", "money", "float", "inf"},
        {"set", "musicVolume", "plainfloat", "-inf"},
        {"set", "money", "float", "1e39"},
        {"set", "flag", "bool", "yes"},
        {"list", "extra"},
    };
    for (const auto& words : cases) {
        const CommandResult result = Run(words);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(words);
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(result.out.empty());
    }
    // An entry left behind by one of the refused set commands would show up here as a line.
    EXPECT_EQ(Run({"list"}).out, "");

    std::ostringstream out;
    std::ostringstream err;
    // Called directly because Run would supply the directory that is to be missing.
    EXPECT_EQ(RunPrefsCommand({"--data"}, out, err), 2);
}

// The game's store holds 3 while the command writes 9 to the data directory. Reading 3 afterwards
// shows both that the command used a store of its own and that the game's store is the current one
// again.
TEST_F(PrefsCommandTest, GameStoreIsHandedBack) {
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 3);
    ASSERT_EQ(Run({"set", "trialCoupons", "int", "9"}).status, 0);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 3);
    // Reads from the current store without a command run, and so also finds 3.
    EXPECT_EQ(platform::PrefsValueJson("trialCoupons", "int"),
              std::optional<std::string>(R"({"key":"trialCoupons","type":"int","present":true,"value":3})"));
    // A type name it does not know gives an empty optional, not a line with a default.
    EXPECT_FALSE(platform::PrefsValueJson("trialCoupons", "long"));
}

}  // namespace
}  // namespace propwash
