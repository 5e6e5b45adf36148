// The menu's line about the save: what the player is told when progress cannot be saved or a damaged
// save was set aside.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/StoreNotice.h"
#include "prefs/MemoryPreferenceStore.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace propwash::test {
namespace {

using Condition = platform::PreferenceStore::Condition;

// A store in memory that reports how its file was found.
class StoreFoundAs : public platform::PreferenceStore {
public:
    explicit StoreFoundAs(Condition condition) : _condition(condition) {}
    Condition OpeningCondition() const override { return _condition; }

    bool Has(std::string_view key) const override { return _entries.Has(key); }
    std::optional<platform::PreferenceType> TypeOf(std::string_view key) const override { return _entries.TypeOf(key); }
    std::optional<std::int32_t> GetInt(std::string_view key) const override { return _entries.GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const override { return _entries.GetFloat(key); }
    std::optional<std::string> GetString(std::string_view key) const override { return _entries.GetString(key); }
    void SetInt(std::string_view key, std::int32_t value) override { _entries.SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override { _entries.SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) override { _entries.SetString(key, value); }
    void Delete(std::string_view key) override { _entries.Delete(key); }
    std::vector<platform::PreferenceEntry> Entries() const override { return _entries.Entries(); }
    // Writes succeed in memory under every condition; only the commit tells them apart. It reports
    // success for Saving and MovedAside, and failure for ReadOnly and NotSaved.
    bool Commit() override { return _condition == Condition::Saving || _condition == Condition::MovedAside; }

private:
    Condition _condition;
    platform::MemoryPreferenceStore _entries;
};

constexpr const char* kNotice = "Canvas/StoreNotice";

struct NoticeCase {
    Condition condition;
    // One entry for each opening of the menu within the same run, in order: {true, false} means
    // the notice appears the first time and is gone the second.
    std::vector<bool> shownOnEachOpening;
};

TEST(StoreNoticeTest, TheMenuTellsWhatBecameOfTheSaveAndASetAsideSaveOnlyOnce) {
    const std::vector<NoticeCase> cases{
        {Condition::Saving, {false, false}},
        {Condition::ReadOnly, {true, true}},
        {Condition::NotSaved, {true, true}},
        {Condition::MovedAside, {true, false}},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.condition));
        // What has already been told outlives a single menu scene, so it is cleared once for each
        // case. It is not cleared between the two openings, or the set-aside notice would appear
        // twice.
        StoreNotice::ResetForNewRun();
        MenuScene menu;
        // The store goes in after the scene is built and before SkipChangelog, so that the
        // changelog setting lands in the store this case uses.
        platform::PlayerPrefs::Install(std::make_unique<StoreFoundAs>(c.condition));
        MenuScene::SkipChangelog();
        for (bool shown : c.shownOnEachOpening) {
            // The same scene is opened again over the same store, so only the notice's own memory
            // can make the second result differ from the first.
            menu.OpenAndSettle();
            // A mismatch ends the whole test, so later conditions are not tried; the trace above
            // gives the number of the failing one.
            ASSERT_EQ(menu.Shown(kNotice), shown);
            if (shown) {
                EXPECT_EQ(menu.Text(std::string(kNotice) + "/Text"), StoreNotice::TextFor(c.condition));
            }
        }
    }
}

// Key words are searched for rather than whole sentences, which leaves the wording free to change.
// ReadOnly and NotSaved must both say that progress will not be saved, MovedAside must mention the
// damage, and Saving must have no text at all.
TEST(StoreNoticeTest, ProgressThatWillNotBeSavedIsSaidInWords) {
    EXPECT_NE(StoreNotice::TextFor(Condition::ReadOnly).find("не будет сохранён"), std::string::npos);
    EXPECT_NE(StoreNotice::TextFor(Condition::NotSaved).find("не будет сохранён"), std::string::npos);
    EXPECT_NE(StoreNotice::TextFor(Condition::MovedAside).find("повреждён"), std::string::npos);
    EXPECT_TRUE(StoreNotice::TextFor(Condition::Saving).empty());
}

}  // namespace
}  // namespace propwash::test
