/*
 * Exercises PlayerPrefsSafe through its typed keys while looking at, or altering, the raw store
 * behind it. A protected number lives as two integer entries under hashed names, a value and its
 * check, and a read that finds the pair incomplete or mismatched gives the caller's default.
 * Booleans stay outside that scheme as plain text under their own names. The compile-time checks
 * run first, so a key that becomes readable as the wrong kind stops the build. Tests that touch
 * the store open a ScopedStore before anything else.
 */
#include "game/save/PlayerPrefsSafe.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <set>

#include "game/save/SavedKeys.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using platform::PreferenceEntry;
using platform::PreferenceType;
using testing::ScopedStore;

// The length of 64 is a 32-byte SHA-256 digest at two hex digits per byte. Lower-case letters are
// refused, so a change of case in the stored keys fails here.
bool IsUpperHexDigest(const std::string& key) {
    if (key.size() != 64) return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// A key is read and written only in the form it is stored in: the protected float "money" cannot be
// read as an integer or a boolean, nor a plain volume as a protected float.
template <typename Key>
concept ReadableAsInt = requires(const Key& key) { PlayerPrefsSafe::GetInt(key); };
// A call that does not compile inside requires makes the concept false instead of stopping the
// build, which lets the asserts below state what must be refused. Only the call's signature is
// examined: a mismatch caught inside a function's body would not turn the concept false.
template <typename Key>
concept ReadableAsFloat = requires(const Key& key) { PlayerPrefsSafe::GetFloat(key); };
template <typename Key>
concept ReadableAsBool = requires(const Key& key) { PlayerPrefsSafe::GetBool(key); };
// The refusal is paired with a read that is accepted, because a refusal alone would also hold if
// the getter accepted no key at all.
static_assert(!ReadableAsInt<decltype(keys::Money)> && ReadableAsFloat<decltype(keys::Money)>);
static_assert(ReadableAsInt<decltype(keys::TrialCoupons)> && !ReadableAsFloat<decltype(keys::TrialCoupons)>);
static_assert(ReadableAsFloat<decltype(keys::Experience[0])> && !ReadableAsInt<decltype(keys::Experience[0])>);
static_assert(!ReadableAsFloat<decltype(keys::Experience)>);  // the family, not one of its keys
static_assert(ReadableAsBool<decltype(keys::IsDayTaskCompleted[0])> && !ReadableAsBool<decltype(keys::Money)>);
// A bare name is refused as well, so a protected read has to go through a declared key that
// carries its stored type.
static_assert(!ReadableAsFloat<decltype(keys::MusicVolume)> && !ReadableAsFloat<std::string_view>);

TEST(PlayerPrefsSafeTest, EmptyStoreReadsDefaults) {
    ScopedStore store;
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 0.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 0);
    // The 5 differs from the implicit zero, which shows that the caller's default is the one
    // returned.
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Record, 5.0f), 5.0f);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics));
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::Money));
    EXPECT_TRUE(store.Store().Entries().empty()) << "reading must not write anything";
}

// Entries are found by the hash of their name, so a change in this function's result would leave
// values that are already saved out of reach.
TEST(PlayerPrefsSafeTest, StringHashIsUpperCaseSha256OfUtf8Bytes) {
    EXPECT_EQ(PlayerPrefsSafe::StringHash("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(PlayerPrefsSafe::StringHash(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    // Cyrillic letters take two bytes each in UTF-8, so this case fails if the hash runs over
    // characters or another encoding instead of the encoded bytes.
    EXPECT_EQ(PlayerPrefsSafe::StringHash("Ожидайте"),
              "7AED189F3FF385C32281A097B9B4DE25862E7C30000670366046A09176CF4A37");
}

TEST(PlayerPrefsSafeTest, ProtectedValueIsTwoIntegerEntriesUnderDigestKeys) {
    ScopedStore store;
    PlayerPrefsSafe::SetFloat(keys::Money, 7.0f);

    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 7.0f);
    EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::Money));

    const std::vector<PreferenceEntry> entries = store.Store().Entries();
    ASSERT_EQ(entries.size(), 2u);
    std::set<std::string> storeKeys;
    for (const PreferenceEntry& entry : entries) {
        EXPECT_TRUE(IsUpperHexDigest(entry.key)) << entry.key;
        EXPECT_EQ(entry.key.find("money"), std::string::npos);
        EXPECT_EQ(entry.Type(), PreferenceType::Int);
        storeKeys.insert(entry.key);
    }
    // Comparing sets keeps the test independent of the order in which the store lists its entries.
    EXPECT_EQ(storeKeys, (std::set<std::string>{"8D2AC8B58EAD9744D77286DE9B0BCB7A894F238C3149FC9F3B1E3CAFF36330FE",
                                           "A0DFA5DE5DE1EB1EECD1DD70CECBD1A002757EAA880AC29F08CFF8708AC65050"}));
    // The value entry is masked: the plain pattern of 7.0f is nowhere in the store.
    const auto valueEntry = store.Store().GetInt(PlayerPrefsSafe::StringHash("money"));
    // The assertion must come before the dereference below, which is undefined on an empty
    // optional.
    ASSERT_TRUE(valueEntry);
    // The store holds integers, so the float is compared by its bits: 7 is 1.75 times 2 squared,
    // which gives the pattern 0x40E00000.
    EXPECT_NE(*valueEntry, std::bit_cast<std::int32_t>(7.0f));
}

TEST(PlayerPrefsSafeTest, IntegersRoundTripExactly) {
    ScopedStore store;
    for (const std::int32_t value : {0, 1, -1, 7, -123456, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()}) {
        PlayerPrefsSafe::SetInt(keys::TrialCoupons, value);
        // The default 99 is not among the values tried, so a rejected read cannot pass for a good
        // one. With the implicit default, the case of 0 would prove nothing.
        EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons, 99), value);
        EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::TrialCoupons));
    }
}

TEST(PlayerPrefsSafeTest, FloatsRoundTripBitForBit) {
    ScopedStore store;
    const std::array<float, 10> values{0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), 1.5f, -3.25e-20f,
                                       std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(), 0.1f};
    for (const float value : values) {
        PlayerPrefsSafe::SetFloat(keys::Money, value);
        const float read = PlayerPrefsSafe::GetFloat(keys::Money, 42.0f);
        // Bits are compared because 0.0f == -0.0f is true, and a lost sign would go unnoticed.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(value)) << value;
    }
}

TEST(PlayerPrefsSafeTest, EditedValueEntryReadsAsDefault) {
    ScopedStore store;
    const std::string valueKey = PlayerPrefsSafe::StringHash("trialCoupons");
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 7);
    const std::int32_t original = *store.Store().GetInt(valueKey);
    for (const std::int32_t edited : {original + 1, original - 1, original ^ 0x40000000, 0, 7, 1000000}) {
        // Writing 7 again restores a matching pair, so each edit is tried alone and not on top of
        // the previous one.
        PlayerPrefsSafe::SetInt(keys::TrialCoupons, 7);
        store.Store().SetInt(valueKey, edited);
        EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons, 3), 3) << edited;
        EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TrialCoupons)) << edited;
    }
}

TEST(PlayerPrefsSafeTest, ValueEntryCopiedFromAnotherKeyReadsAsDefault) {
    ScopedStore store;
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    PlayerPrefsSafe::SetFloat(keys::Record, 5000.0f);
    // Money keeps the check written for 100 while its value entry now comes from the record. The
    // read must give -1, neither 100 nor 5000.
    store.Store().SetInt(PlayerPrefsSafe::StringHash("money"), *store.Store().GetInt(PlayerPrefsSafe::StringHash("record")));
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money, -1.0f), -1.0f);
}

TEST(PlayerPrefsSafeTest, ValueOfAnotherTypeUnderTheDigestKeyReadsAsDefault) {
    ScopedStore store;
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 7);
    // The text spells the very number that was stored, so a read that parsed text would return 7
    // instead of the default 3.
    store.Store().SetString(PlayerPrefsSafe::StringHash("trialCoupons"), "7");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons, 3), 3);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TrialCoupons));
}

TEST(PlayerPrefsSafeTest, MissingCheckEntryReadsAsDefaultEvenForZero) {
    ScopedStore store;
    // Zero is tried because an absent check taken as 0 could happen to agree with a zero value.
    for (const std::int32_t value : {0, 7, -1}) {
        PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, value);
        // The check entry's key is the hash of the name with an underscore in front. The value
        // entry, under the hash of the name itself, stays in place.
        store.Store().Delete(PlayerPrefsSafe::StringHash("_idPlayerPlane"));
        EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane, 3), 3) << value;
        EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::IdPlayerPlane)) << value;
    }
    PlayerPrefsSafe::SetFloat(keys::Record, 0.0f);
    store.Store().Delete(PlayerPrefsSafe::StringHash("_record"));
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Record, 2.5f), 2.5f);
}

TEST(PlayerPrefsSafeTest, DeleteKeyRemovesBothEntriesButNoBoolean) {
    ScopedStore store;
    constexpr PlainBool moneyAsBool{"money"};  // a plain entry under the protected key's own name
    PlayerPrefsSafe::SetFloat(keys::Money, 10.0f);
    PlayerPrefsSafe::SetBool(moneyAsBool, true);
    PlayerPrefsSafe::DeleteKey(keys::Money);

    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money, 1.5f), 1.5f);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::Money));
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(moneyAsBool));
    // Three entries existed before the delete: the protected pair under its hashes and the boolean
    // under the bare name. Only the boolean is left.
    EXPECT_EQ(store.Store().Entries().size(), 1u);
}

TEST(PlayerPrefsSafeTest, HasKeyDoesNotSeeBooleans) {
    ScopedStore store;
    // The same name is declared again as a protected number, since that is the kind of key HasKey
    // is asked about here.
    constexpr ProtectedInt recordingAsNumber{"isRecordingStatistics"};
    PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(recordingAsNumber));
}

TEST(PlayerPrefsSafeTest, BooleanIsTextUnderTheKeyAndOnlyUpperTIsTrue) {
    ScopedStore store;
    PlayerPrefsSafe::SetBool(keys::TechnicalWorks, true);
    EXPECT_EQ(store.Store().GetString("technicalWorks"), std::optional<std::string>("T"));
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks));
    PlayerPrefsSafe::SetBool(keys::TechnicalWorks, false);
    EXPECT_EQ(store.Store().GetString("technicalWorks"), std::optional<std::string>("F"));

    // The match is on the whole text: another case, a longer word or a trailing space all read as
    // false.
    for (const char* text : {"t", "True", "true", "1", "T ", ""}) {
        store.Store().SetString("technicalWorks", text);
        EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks)) << text;
    }
    store.Store().SetInt("technicalWorks", 1);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks));
}

TEST(PlayerPrefsSafeTest, BoolArrayChangesOnlyElementsHoldingTOrF) {
    ScopedStore store;
    store.Store().SetString("isPlaneBuyed0", "F");
    store.Store().SetString("isPlaneBuyed2", "true");
    store.Store().SetString("isPlaneBuyed3", "T");
    // Element 0 turns false from "F" and element 3 turns true from "T". Element 1 has no entry and
    // element 2 holds "true", so both keep what the caller put there. GetBool differs: it reads
    // "true" as false.
    std::vector<bool> owned{true, true, true, false};
    const std::vector<bool>& result = PlayerPrefsSafe::GetBoolArray(keys::IsPlaneBuyed, owned);
    // The addresses are compared to show that the caller's own vector is filled and returned, not
    // a copy.
    EXPECT_EQ(&result, &owned);
    EXPECT_EQ(owned, (std::vector<bool>{false, true, true, true}));
}

TEST(PlayerPrefsSafeTest, BoolArrayWritesOneEntryPerElement) {
    ScopedStore store;
    PlayerPrefsSafe::SetBoolArray(keys::IsPlaneBuyed, {true, false, true});
    EXPECT_EQ(store.Store().GetString("isPlaneBuyed0"), std::optional<std::string>("T"));
    EXPECT_EQ(store.Store().GetString("isPlaneBuyed1"), std::optional<std::string>("F"));
    EXPECT_EQ(store.Store().GetString("isPlaneBuyed2"), std::optional<std::string>("T"));
    // Three elements make three entries, so no length is saved. The reader's vector decides how
    // many elements are read, and the fourth one below keeps its initial true.
    EXPECT_EQ(store.Store().Entries().size(), 3u);

    std::vector<bool> readBack(4, true);
    PlayerPrefsSafe::GetBoolArray(keys::IsPlaneBuyed, readBack);
    EXPECT_EQ(readBack, (std::vector<bool>{true, false, true, true}));
}

TEST(PlayerPrefsSafeTest, FloatArrayReadsIndexedScalarsAndZeroForMissingOrTampered) {
    ScopedStore store;
    PlayerPrefsSafe::SetFloat(keys::Experience[0], 12.5f);
    PlayerPrefsSafe::SetFloat(keys::Experience[2], -4.0f);
    PlayerPrefsSafe::SetFloat(keys::Experience[3], 8.0f);
    store.Store().SetInt(PlayerPrefsSafe::StringHash("experience3"), 1);

    // The nines show that old contents are not kept, unlike in the boolean array: element 1 was
    // never saved and element 3 has an overwritten value entry, and both become 0.
    std::vector<float> experience{9.0f, 9.0f, 9.0f, 9.0f};
    const std::span<float> result = PlayerPrefsSafe::GetFloatArray(keys::Experience, experience);
    // The returned span views the caller's vector, so it must not outlive that vector or a
    // reallocation of it.
    EXPECT_EQ(result.data(), experience.data());
    EXPECT_EQ(experience, (std::vector<float>{12.5f, 0.0f, -4.0f, 0.0f}));
}

TEST(PlayerPrefsSafeTest, ManyKeysKeepTheirOwnValues) {
    ScopedStore store;
    constexpr IndexedKey<ProtectedInt> slot{"slot", KeyIndex::None};
    for (int i = 0; i < 200; ++i) PlayerPrefsSafe::SetInt(slot[i], i * 3);
    // Reading starts only after all the writes, so a later key that overwrote an earlier one would
    // be noticed. The 200 keys at two entries each give the 400 below.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(PlayerPrefsSafe::GetInt(slot[i], -1), i * 3);
    EXPECT_EQ(store.Store().Entries().size(), 400u);
}

// Days since a saved date: an absent or unreadable date is further back than any allowance.
TEST(PlayerPrefsSafeTest, DaysSinceDateReadsTheSavedDate) {
    ScopedStore store;
    const DateTime now = DateTime::ParseText("15.03.2024 12:00:00");
    EXPECT_EQ(PlayerPrefsSafe::DaysSinceDate(keys::LastLoginTime, now), std::numeric_limits<double>::infinity());
    PlayerPrefsSafe::SetDate(keys::LastLoginTime, "not a date");
    EXPECT_EQ(PlayerPrefsSafe::DaysSinceDate(keys::LastLoginTime, now), std::numeric_limits<double>::infinity());
    PlayerPrefsSafe::SetDate(keys::LastLoginTime, "13.03.2024 00:00:00");
    // Midnight on the 13th to noon on the 15th is two days and twelve hours, so the part of a day
    // counts.
    EXPECT_DOUBLE_EQ(PlayerPrefsSafe::DaysSinceDate(keys::LastLoginTime, now), 2.5);
    PlayerPrefsSafe::SetDate(keys::LastLoginTime, "16.03.2024 12:00:00");
    // A date still to come gives a negative number and is not clamped to zero, so a caller that
    // checks for "at most so many days" accepts it.
    EXPECT_DOUBLE_EQ(PlayerPrefsSafe::DaysSinceDate(keys::LastLoginTime, now), -1.0);
}

}  // namespace
}  // namespace propwash
