/*
 * Checks how a Data record turns into JSON text and back: which texts are refused, what absent
 * members become, and what survives a round trip. The first two tests feed hand-written text to
 * FromJson, whose empty optional means refusal; the other three pass a filled record through
 * ToJson and FromJson and compare.
 */
#include "game/save/DataJson.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace propwash {
namespace {

// One member of the wrong type refuses the whole text, while null and unknown members do not. A
// whole number written as 3.0 passes for an integer, but 1.5 does not, nor does 4294967296, which
// is 2^32 and beyond 32 bits.
TEST(DataJsonTest, UnreadableTexts) {
    struct Case {
        const char* text;
        bool readable;
    };
    const Case cases[] = {
        {"", false},
        {"not json", false},
        {"[1,2]", false},
        {"\"text\"", false},
        {"{\"money\":\"5\"}", false},
        {"{\"idPlayerPlane\":1.5}", false},
        {"{\"idPlayerPlane\":4294967296}", false},
        {"{\"isDayTasksReloaded\":1}", false},
        {"{\"lastOpening\":5}", false},
        {"{\"isPlaneBuyed\":true}", false},
        {"{\"totalTime\":[1,\"2\"]}", false},
        {"{}", true},
        {"{\"money\":null,\"isPlaneBuyed\":null,\"lastOpening\":null}", true},
        {"{\"idPlayerPlane\":3.0,\"unknownMember\":{\"x\":1}}", true},
        {"{\"totalTime\":[1,null,3]}", true},
    };
    for (const Case& c : cases) EXPECT_EQ(DataJson::FromJson(c.text).has_value(), c.readable) << c.text;
}

TEST(DataJsonTest, MissingAndNullMembersReadAsNeutralValues) {
    const std::optional<Data> data =
        DataJson::FromJson(R"({"money":null,"totalTime":[1,null,3],"idPlayerPlane":3.0,"dorvelQuillamet":null})");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->money, 0.0f);
    // The null element keeps its place as 0, so the 3 after it does not move down.
    EXPECT_EQ(data->totalTime, (std::vector<float>{1.0f, 0.0f, 3.0f}));
    EXPECT_EQ(data->idPlayerPlane, 3);
    EXPECT_EQ(data->dorvelQuillamet, "");
    EXPECT_TRUE(data->isPlaneBuyed.empty());
    EXPECT_FALSE(data->isRecordingStatistics);
}

TEST(DataJsonTest, FloatsReadBackToTheSameBits) {
    Data data;
    const float samples[] = {0.1f, 1.0f / 3.0f, 123456.789f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, -0.0f, 16777217.0f};
    data.totalTime.assign(std::begin(samples), std::end(samples));
    data.money = 0.1f;
    const std::optional<Data> back = DataJson::FromJson(DataJson::ToJson(data));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->totalTime.size(), data.totalTime.size());
    for (std::size_t i = 0; i < data.totalTime.size(); ++i) {
        // Bits are compared because -0.0f == 0.0f would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->totalTime[i]), std::bit_cast<std::uint32_t>(data.totalTime[i])) << i;
    }
    // Widened to double, 0.1f would print as 0.10000000149011612; the comma proves the number ends
    // after 0.1.
    EXPECT_NE(DataJson::ToJson(data).find("\"money\":0.1,"), std::string::npos);
}

TEST(DataJsonTest, TextsAreEscapedAndStrayBytesReplaced) {
    Data data;
    data.dorvelQuillamet = "a\"b\\c\nd\x01 Ожидайте \xFF";
    const std::string json = DataJson::ToJson(data);
    const std::optional<Data> back = DataJson::FromJson(json);
    ASSERT_TRUE(back.has_value()) << json;
    // The lone 0xFF is not valid UTF-8 and comes back as U+FFFD, three bytes long.
    EXPECT_EQ(back->dorvelQuillamet, "a\"b\\c\nd\x01 Ожидайте \xEF\xBF\xBD");
}

TEST(DataJsonTest, WholeRecordRoundTrips) {
    Data data;
    data.money = 12.5f;
    data.idPlayerPlane = -3;
    data.isPlaneBuyed = {true, false, true};
    data.dayTaskId = {1, 2, 3, 4};
    data.lastSaveTime = "15.03.2024 12:00:00";
    data.isRecordingStatistics = true;
    data.isGeneralTrialsReloaded = true;
    const std::optional<Data> back = DataJson::FromJson(DataJson::ToJson(data));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, data);
}

}  // namespace
}  // namespace propwash
