/*
 * Pins the table of saved keys to literal values: stored spellings, index ranges, defaults, reset
 * values and the order of the cloud record. Lookups go two ways: Find takes a key object or a
 * literal name and gives its table entry, while FindStored takes a complete stored name and gives
 * the entry together with the index parsed from it. StoredNames expands an entry into its concrete
 * names, which lets the uniqueness test compare indexed and fixed keys in one set. The tests only
 * read the table, so they can run in any order.
 */
#include "game/save/SavedKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace propwash {
namespace {

// An unindexed key yields its own name; an indexed one yields a name per index from 0 up to, but
// not including, its count, so a count of 4 gives suffixes 0 to 3.
std::vector<std::string> StoredNames(const SavedKey& key) {
    if (key.index == KeyIndex::None) return {std::string(key.name)};
    std::vector<std::string> names;
    for (int i = 0; i < SavedKeys::IndexCount(key.index); ++i) names.push_back(keys::Indexed(key.name, i));
    return names;
}

TEST(SavedKeysTest, IndexedNameIsLiteralFollowedByPlainDecimal) {
    EXPECT_EQ(keys::Experience[12].Name(), "experience12");
    EXPECT_EQ(keys::Experience[3].Name(), "experience3");
    EXPECT_EQ(keys::IsPlaneBuyed[0].Name(), "isPlaneBuyed0");
    EXPECT_EQ(keys::RecievedReward[5].Name(), "recievedReward5");
}

TEST(SavedKeysTest, OldSpellingsAreKeptLetterForLetter) {
    // These spellings are the lookup names of stored values, so correcting one would leave values
    // saved under the old name unread.
    for (const std::string_view name : {"recievedReward", "purcharedHangars", "reciewedHangars", "commonRadnomShopPlaneId",
                                        "rareRadnomShopPlaneId", "controllAbility", "isPlaneBuyed", "DorvelQuillamet"}) {
        EXPECT_NE(SavedKeys::Find(name), nullptr) << name;
    }
    EXPECT_EQ(keys::CommonRadnomShopPlaneId.Name(), "commonRadnomShopPlaneId");
    // The local name and the cloud field are separate strings: "Radnom" on the device, "Random" in
    // the cloud record.
    EXPECT_EQ(SavedKeys::Find(keys::CommonRadnomShopPlaneId)->cloudField, "commonRandomShopPlaneId");
}

TEST(SavedKeysTest, EveryStoredNameIsDistinctAndFixedNamesAreNeverProducedByAnIndex) {
    std::set<std::string> names;
    for (const SavedKey& key : SavedKeys::All()) {
        // The set spans the whole table, so it also catches an indexed name that collides with
        // another key's fixed name.
        for (const std::string& name : StoredNames(key)) EXPECT_TRUE(names.insert(name).second) << name;
    }
    for (const std::string_view fixed :
         {keys::IsAllDayTasksCompleted.Name(), keys::IsAllWeekTasksCompleted.Name(), keys::IsAllTasksCompleted.Name()}) {
        const auto match = SavedKeys::FindStored(fixed);
        ASSERT_TRUE(match) << fixed;
        // The name ends in what looks like a negative index, yet it has to match as a whole; -1
        // reports a match without an index.
        EXPECT_EQ(match->index, -1);
        EXPECT_EQ(match->key->name, fixed);
    }
    EXPECT_EQ(keys::IsAllDayTasksCompleted.Name(), "isDayTaskCompleted-1");
    EXPECT_EQ(keys::IsAllWeekTasksCompleted.Name(), "isWeekTaskCompleted-2");
    EXPECT_EQ(keys::IsAllTasksCompleted.Name(), "isWeekTaskCompleted-3");
}

TEST(SavedKeysTest, FindStoredResolvesIndexedNamesWithinTheirRange) {
    struct Case {
        std::string_view stored;
        std::string_view literal;  // empty: not a stored name
        int index;
    };
    // The range ends are covered by 49 (last valid) and 50 (first invalid). A leading zero, a
    // missing index and an index on an unindexed key are refused, while backup0 ends in a digit
    // but is a complete literal.
    const std::vector<Case> cases{
        {"experience12", "experience", 12}, {"experience49", "experience", 49}, {"experience50", "", 0},
        {"experience012", "", 0},           {"experience", "", 0},            {"backup0", "backup0", -1},
        {"isDayTaskCompleted3", "isDayTaskCompleted", 3}, {"isDayTaskCompleted4", "", 0},
        {"generalTrialId4", "generalTrialId", 4},        {"totalOpens3", "", 0},
        {"money", "money", -1},             {"money1", "", 0},                {"unknown7", "", 0},
    };
    for (const Case& c : cases) {
        const auto match = SavedKeys::FindStored(c.stored);
        if (c.literal.empty()) {
            EXPECT_FALSE(match) << c.stored;
            continue;
        }
        ASSERT_TRUE(match) << c.stored;
        EXPECT_EQ(match->key->name, c.literal) << c.stored;
        EXPECT_EQ(match->index, c.index) << c.stored;
    }
}

TEST(SavedKeysTest, CloudRecordCarriesEightyFiveKeysInFieldOrder) {
    const std::vector<const SavedKey*> carried = SavedKeys::CloudCarried();
    ASSERT_EQ(carried.size(), 85u);
    std::set<std::string_view> fields;
    int expectedOrder = 1;
    for (const SavedKey* key : carried) {
        // One order number is left out of the sequence, so the expected value steps over it before
        // comparing.
        if (expectedOrder == SavedKeys::UnmappedCloudOrder) ++expectedOrder;
        EXPECT_EQ(key->cloudOrder, expectedOrder) << key->name;
        EXPECT_FALSE(key->cloudField.empty());
        EXPECT_TRUE(fields.insert(key->cloudField).second) << key->cloudField;
        ++expectedOrder;
    }
    EXPECT_FALSE(fields.contains(SavedKeys::UnmappedCloudField));
}

TEST(SavedKeysTest, DefaultsAndResetValues) {
    const auto& frameRate = *SavedKeys::Find(keys::TargetFrameRate);
    EXPECT_EQ(frameRate.defaultValue.number, 60.0);
    EXPECT_EQ(frameRate.reset, CloudReset::NotCarried);

    // Default and reset value differ here: an absent key reads as false, but a reset writes true.
    const auto& recording = *SavedKeys::Find(keys::IsRecordingStatistics);
    EXPECT_FALSE(recording.defaultValue.flag);
    EXPECT_EQ(recording.resetValue.kind, SavedValue::Kind::Bool);
    EXPECT_TRUE(recording.resetValue.flag);

    // The volumes: plain floats, full volume when absent, kept on the device only.
    EXPECT_EQ(keys::MusicVolume.Name(), "musicVolume");
    EXPECT_EQ(keys::SoundVolume.Name(), "soundVolume");
    for (const PlainFloat* volume : {&keys::MusicVolume, &keys::SoundVolume}) {
        const SavedKey& entry = *SavedKeys::Find(*volume);
        EXPECT_EQ(entry.form, KeyForm::PlainFloat) << entry.name;
        EXPECT_EQ(entry.defaultValue.number, 1.0) << entry.name;
        EXPECT_EQ(entry.reset, CloudReset::NotCarried) << entry.name;
    }

    EXPECT_EQ(SavedKeys::Find(keys::DorvelQuillamet)->resetValue.text, "yes");
    // NotReset is distinct from NotCarried, the state which the loop below ties to an empty cloud
    // field.
    EXPECT_EQ(SavedKeys::Find(keys::AntiCheatTriggers)->reset, CloudReset::NotReset);
    EXPECT_EQ(SavedKeys::Find(keys::LastLoginTime)->reset, CloudReset::CurrentTime);

    const auto& owned = *SavedKeys::Find(keys::IsPlaneBuyed);
    EXPECT_EQ(owned.form, KeyForm::BoolArray);
    EXPECT_EQ(owned.defaultValue.kind, SavedValue::Kind::CallerSupplied);
    EXPECT_EQ(owned.resetFirstIndex, 1) << "plane 0's ownership is never reset";

    // Rules for the whole table: dates reset to a value share one fixed text, and absent dates and
    // texts default to empty.
    for (const SavedKey& key : SavedKeys::All()) {
        if (key.form == KeyForm::Date && key.reset == CloudReset::Value) {
            EXPECT_EQ(key.resetValue.text, "01.01.2000 00:00:00") << key.name;
        }
        if (key.form == KeyForm::Date || key.form == KeyForm::Text) {
            EXPECT_EQ(key.defaultValue.text, "") << key.name;
        }
        if (key.reset == CloudReset::NotCarried) {
            EXPECT_TRUE(key.cloudField.empty()) << key.name;
        }
    }
}

// Counts are exclusive upper bounds. TotalOpens has the range of 3, which is why totalOpens3 is
// refused above.
TEST(SavedKeysTest, IndexRangesOfTheReset) {
    EXPECT_EQ(SavedKeys::IndexCount(KeyIndex::Plane), 50);
    EXPECT_EQ(SavedKeys::IndexCount(KeyIndex::HangarOffer), 6);
    EXPECT_EQ(SavedKeys::IndexCount(KeyIndex::MoneyHangar), 3);
    EXPECT_EQ(SavedKeys::IndexCount(KeyIndex::DayTask), 4);
    EXPECT_EQ(SavedKeys::IndexCount(KeyIndex::GeneralTrial), 5);
    EXPECT_EQ(SavedKeys::Find(keys::TotalOpens)->index, KeyIndex::MoneyHangar);
    EXPECT_EQ(SavedKeys::Find(keys::DayOpened)->index, KeyIndex::HangarOffer);
}

}  // namespace
}  // namespace propwash
