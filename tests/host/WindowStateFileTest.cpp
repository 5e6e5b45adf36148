/*
 * Checks the text form of the saved window state and the file that holds it. ParseText and Format
 * are tested without a disk; Save and Load go through a data directory, where the later state must
 * replace the earlier one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/WindowStateFile.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/WindowSizePrinter.h"

namespace propwash::platform {
namespace {

using State = WindowStateFile::State;

TEST(WindowStateFile, ReadsOnlyWhatItWrites) {
    struct Case {
        std::string text;
        std::optional<State> state;
    };
    // The form is strict: size first, then fullscreen as yes or no, and nothing after. 320x180 is
    // accepted and 319x180 is not, which marks the smallest width.
    const std::vector<Case> cases = {
        {"size 1600x900\nfullscreen no\n", State{{1600, 900}, false}},
        {"size 320x180\nfullscreen yes\n", State{{320, 180}, true}},
        {"size 1600x900\nfullscreen no", State{{1600, 900}, false}},  // the last newline lost
        {"size 319x180\nfullscreen no\n", std::nullopt},              // below the smallest window
        {"size 1600x900\nfullscreen maybe\n", std::nullopt},
        {"size 1600x900\n", std::nullopt},
        {"fullscreen no\nsize 1600x900\n", std::nullopt},
        {"size 1600x900\nfullscreen no\nextra\n", std::nullopt},
        {"size 1600x\nfullscreen no\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowStateFile::ParseText(c.text), c.state) << c.text;
    const State state{{1600, 900}, true};
    EXPECT_EQ(WindowStateFile::ParseText(WindowStateFile::Format(state)), state);
}

TEST(WindowStateFile, KeepsTheStateInTheDataDirectoryReplacedWhole) {
    propwash::testing::TemporaryDirectory directory;
    // Does not exist yet, so the first Save has to create it.
    const std::filesystem::path data = directory.Path() / "data";
    const WindowStateFile file(data);
    EXPECT_EQ(file.Load(), std::nullopt) << "no file: the first start's size";
    ASSERT_TRUE(file.Save({{1280, 720}, false}));
    ASSERT_TRUE(file.Save({{1024, 600}, true}));
    EXPECT_EQ(file.Load(), (State{{1024, 600}, true}));
    std::vector<std::string> names;
    // Lists the whole directory, so a leftover under another name would fail the comparison too.
    for (const auto& entry : std::filesystem::directory_iterator(data)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"window"}) << "no temporary file left beside it";

    // Lacks the fullscreen line, so Load must report no state and not a half-read one.
    std::ofstream(data / "window") << "size 99999x1\n";
    EXPECT_EQ(WindowStateFile(data).Load(), std::nullopt) << "a damaged file is not used";
}

}  // namespace
}  // namespace propwash::platform
