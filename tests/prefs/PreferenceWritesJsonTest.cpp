/*
 * Turns sets of preference writes into JSON text and back, and checks that nothing changes on the
 * way. A write is a value of type int, float or string, or no value at all. Texts that do not fit
 * the form are refused as a whole, and strings that are not UTF-8 cannot be encoded.
 */
#include "prefs/PreferenceWritesJson.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>

namespace propwash {
namespace {

using platform::PreferenceValue;
using platform::PreferenceWritesJson;
using Writes = std::map<std::string, std::optional<PreferenceValue>>;

TEST(PreferenceWritesJsonTest, WritesComeBackAsTheyWereBitForBit) {
    const Writes writes = {
        {"coupons", PreferenceValue(std::numeric_limits<std::int32_t>::min())},
        {"most", PreferenceValue(std::numeric_limits<std::int32_t>::max())},
        {"negativeZero", PreferenceValue(-0.0f)},
        {"nan", PreferenceValue(std::bit_cast<float>(0x7FC01234u))},
        {"infinity", PreferenceValue(-std::numeric_limits<float>::infinity())},
        {"playerEmail", PreferenceValue(std::string("пилот@example.com \"\\\n"))},
        {"empty", PreferenceValue(std::string())},
        {"035DD081997E44BB", std::nullopt},
    };
    const auto text = PreferenceWritesJson::Encode(writes);
    ASSERT_TRUE(text);
    const auto decoded = PreferenceWritesJson::Decode(*text);
    ASSERT_TRUE(decoded) << *text;
    Writes back(decoded->begin(), decoded->end());
    ASSERT_EQ(back.size(), writes.size());
    for (const auto& [key, value] : writes) {
        ASSERT_TRUE(back.contains(key)) << key;
        ASSERT_EQ(back[key].has_value(), value.has_value()) << key;
        if (!value) continue;
        // The types must match first, since std::get<float> below throws on any other.
        ASSERT_EQ(back[key]->index(), value->index()) << key;
        if (const auto* real = std::get_if<float>(&*value)) {
            // Compared as bits because -0.0 equals 0.0 and a NaN does not equal itself.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(*back[key])), std::bit_cast<std::uint32_t>(*real))
                << key;
        } else {
            EXPECT_EQ(*back[key], *value) << key;
        }
    }
}

TEST(PreferenceWritesJsonTest, TextsOfAnotherFormAreRefusedWhole) {
    // The int limits are missed by one on either side, and the float's number must fit 32 unsigned
    // bits, so -1 and 4294967296 fail. In the last text one good entry does not save the other.
    for (const char* text : {"", "[]", "null", "{\"a\":", "{\"a\":5}", "{\"a\":[\"int\"]}", "{\"a\":[\"int\",1.5]}",
                             "{\"a\":[\"int\",2147483648]}", "{\"a\":[\"int\",-2147483649]}", "{\"a\":[\"float\",-1]}",
                             "{\"a\":[\"float\",4294967296]}", "{\"a\":[\"string\",5]}", "{\"a\":[\"bool\",true]}",
                             "{\"ok\":[\"int\",1],\"a\":[\"text\",\"x\"]}"}) {
        EXPECT_FALSE(PreferenceWritesJson::Decode(text)) << text;
    }
    EXPECT_TRUE(PreferenceWritesJson::Decode("{}"));
}

TEST(PreferenceWritesJsonTest, ATextThatIsNotUtf8CannotBeWritten) {
    // The byte 0xFF does not occur in UTF-8, and 0xC3 begins a two-byte character that never ends.
    // The value and the key are both checked.
    EXPECT_FALSE(PreferenceWritesJson::Encode(Writes{{"note", PreferenceValue(std::string("\xff\xfe"))}}));
    EXPECT_FALSE(PreferenceWritesJson::Encode(Writes{{"\xc3", PreferenceValue(1)}}));
}

}  // namespace
}  // namespace propwash
