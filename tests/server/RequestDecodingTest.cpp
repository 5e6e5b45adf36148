/*
 * Checks how request bodies turn from raw bytes into typed requests. JsonBody reads one JSON
 * object under limits on values, depth and text, and RequestDecoder takes a route's fields from it
 * or answers with an error text. The tables run from syntax, compared with nlohmann::json, through
 * limits to what a parsed body keeps; the decoder tests then pin the exact messages and the
 * reading of the bearer header.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/http/JsonBody.h"
#include "server/http/RequestDecoder.h"

namespace propwash::server {
namespace {

using namespace std::string_literals;

// `wellFormedObject` is the verdict expected from JsonBody and, where the two are compared, from
// nlohmann::json as well.
struct BodyCase {
    std::string body;
    bool wellFormedObject;
};

TEST(JsonBodyTest, AcceptsExactlyTheWellFormedObjectsNlohmannAccepts) {
    // The bodies are std::string so that one may hold a NUL byte. That case needs its s suffix: a
    // plain literal would be cut at the NUL and become a valid "{}".
    const std::vector<BodyCase> cases = {
        {"", true},  // an empty body counts as {}
        {"{}", true},
        {" \t\r\n{ } \n", true},
        {"\xEF\xBB\xBF{}", true},  // a byte-order mark before the object
        {R"({"a":"x","b":true,"c":false,"d":null,"e":-0.5e+10,"f":[1,[2,{}]],"g":{"h":{"i":[]}}})", true},
        {R"({"a":0,"b":-0,"c":1E5,"d":1e-5,"e":123456789012345678901234567890})", true},
        {R"({"emoji":"\ud83d\ude00","nul":"\u0000","esc":"\"\\\/\b\f\n\r\t"})", true},
        {"{\"cyrillic\":\"Лётчик\"}", true},
        {std::string(1, '{') + std::string(5000, '[') + std::string(5000, ']') + "}", false},  // an array is no member
        {"{\"deep\":" + std::string(15, '[') + std::string(15, ']') + "}", true},  // 16 levels with the body's own
        {"[]", false},
        {"\"text\"", false},
        {"null", false},
        {" ", false},
        {"\xEF\xBB\xBF", false},
        {"{", false},
        {"{}}", false},
        {"{} {}", false},
        {R"({"a":1,})", false},
        {R"({"a" 1})", false},
        {R"({a:1})", false},
        {R"({'a':1})", false},
        {R"({"a":01})", false},
        {R"({"a":1.})", false},
        {R"({"a":.5})", false},
        {R"({"a":+1})", false},
        {R"({"a":1e})", false},
        {R"({"a":-})", false},
        {R"({"a":tru})", false},
        {R"({"a":NaN})", false},
        {R"({"a":[1,]})", false},
        {R"({"a":"\x"})", false},
        {R"({"a":"\u12"})", false},
        {R"({"a":"\ud83d"})", false},         // a high surrogate alone
        {R"({"a":"\ude00"})", false},         // a low surrogate alone
        {R"({"a":"\ud83d\u0041"})", false},   // a high surrogate before a letter
        {"{\"a\":\"tab\there\"}", false},     // a raw control character in a string
        {"{\"a\":\"\xC3\"}", false},          // a cut UTF-8 sequence
        {"{\"a\":\"\xC0\xAF\"}", false},      // an overlong form
        {"{\"a\":\"\xED\xA0\x80\"}", false},  // a surrogate in UTF-8
        {"{\"\xFF\":1}", false},
        {"{}\0"s, false},                     // JSON allows no NUL byte, even after the object
        {"{\"a\":1} // comment", false},
        {R"({"a":"unterminated)", false},
    };
    for (const BodyCase& c : cases) {
        // Only the first 60 characters go into the failure message, since one body runs to more
        // than ten thousand.
        EXPECT_EQ(JsonBody::Parse(c.body).has_value(), c.wellFormedObject) << c.body.substr(0, 60);
        // nlohmann::json is the reference (it stops at a NUL byte, so such bodies are left out).
        if (!c.body.empty() && c.body.find('\0') == std::string::npos) {
            // The last argument turns exceptions off, so malformed text gives a discarded value
            // instead of a throw.
            const nlohmann::json reference = nlohmann::json::parse(c.body, nullptr, false);
            // The reference must also be an object, because nlohmann::json accepts "[]" and
            // "null", which are no request bodies.
            EXPECT_EQ(!reference.is_discarded() && reference.is_object(), c.wellFormedObject) << c.body.substr(0, 60);
        }
    }
}

struct LimitCase {
    std::string body;
    JsonBody::Refusal refusal;
};

TEST(JsonBodyTest, ReadingStopsAtTheLimitOfValuesDepthOrKeptText) {
    using Refusal = JsonBody::Refusal;
    // The body's own object counts as a level but not as a value. {"a":[1,2,3]} holds four values,
    // the array and its three elements, and a fourth element makes five. {"a":[[1]]} is three
    // levels deep, and one more array makes four.
    const JsonBody::Limits small{/*maxValues=*/4, /*maxDepth=*/3, /*maxTextBytes=*/10};
    // Text is counted over names and values together: "abc" and "defghij" make 3 + 7 = 10 bytes
    // and pass, one more letter makes 11. Nested names count too: "a", "bcdef" and "ghijkl" come
    // to 12.
    const std::vector<LimitCase> cases = {
        {R"({"a":"1","b":"2","c":"3","d":"4"})", Refusal::None},
        {R"({"a":"1","b":"2","c":"3","d":"4","e":"5"})", Refusal::TooManyValues},
        {R"({"a":[1,2,3]})", Refusal::None},
        {R"({"a":[1,2,3,4]})", Refusal::TooManyValues},
        {R"({"a":{"b":"1","c":true,"d":null}})", Refusal::None},
        {R"({"a":{"b":"1","c":true,"d":null,"e":"2"}})", Refusal::TooManyValues},
        // Stopped at the limit: what follows is never read, malformed or not.
        {R"({"a":1,"b":2,"c":3,"d":4,"e":5, and never looked at)", Refusal::TooManyValues},
        {R"({"a":[[1]]})", Refusal::None},
        {R"({"a":[[[1]]]})", Refusal::TooDeep},
        {R"({"a":{"b":[1]}})", Refusal::None},
        {R"({"a":{"b":[[]]}})", Refusal::TooDeep},
        {R"({"abc":"defghij"})", Refusal::None},
        {R"({"abc":"defghijk"})", Refusal::TooMuchText},
        {R"({"abcdefghijk":1})", Refusal::TooMuchText},
        {R"({"a":{"bcdef":"ghijkl"}})", Refusal::TooMuchText},
        {R"({"a":"\u00e9\u00e9\u00e9\u00e9"})", Refusal::None},  // counted as decoded: 1 + 8 bytes
        {R"({"a":1,})", Refusal::Malformed},
    };
    for (const LimitCase& c : cases) {
        JsonBody::Parsed parsed = JsonBody::Read(c.body, small);
        EXPECT_EQ(parsed.refusal, c.refusal) << c.body;
        // A body is handed out only when nothing was refused, so a caller never gets a half-read
        // one.
        EXPECT_EQ(parsed.body.has_value(), c.refusal == Refusal::None) << c.body;
    }

    // The default limits refuse what nlohmann::json would build without end.
    const std::string deep = "{\"deep\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    // The reference accepts this text, so the refusal that follows comes from the depth limit and
    // not from bad syntax.
    EXPECT_FALSE(nlohmann::json::parse(deep, nullptr, false).is_discarded());
    EXPECT_EQ(JsonBody::Read(deep, JsonBody::Limits{}).refusal, Refusal::TooDeep);
    std::string manyKeys = "{\"data\":{";
    for (int i = 0; i < 358784; ++i) manyKeys += "\"" + std::to_string(i) + "\":\"\",";
    // The loop leaves a comma at the end; turning it into a brace closes the inner object, and the
    // next line closes the body.
    manyKeys.back() = '}';
    manyKeys += "}";
    EXPECT_EQ(JsonBody::Read(manyKeys, JsonBody::Limits{}).refusal, Refusal::TooManyValues);
    // The same oversized bodies now go through the decoder, where a refusal must reach the client
    // as a text that names the limit: 256 values or 16 levels.
    auto update = RequestDecoder::DecodePlayerDataUpdate(manyKeys);
    ASSERT_FALSE(update.ok());
    EXPECT_EQ(update.error->message, "Invalid request: the body holds more than 256 values");
    EXPECT_EQ(RequestDecoder::DecodeFunctionCall(deep).error->message,
              "Invalid request: the body nests deeper than 16 levels");
}

TEST(JsonBodyTest, KeepsTextsBooleansAndTextMembersAndTheLastOfRepeatedNames) {
    // "text", "Data" and the "a" in "fixed" are each given twice, and the later value must win,
    // even when the earlier one had another type.
    std::optional<JsonBody> body = JsonBody::Parse(
        R"({"text":"a\"b\\c\/d\n\u00e9\ud83d\ude00","flag":true,"number":5,"data":{"Data":"1","Data":"2","x":"y"},)"
        R"("mixed":{"a":"text","b":7},"fixed":{"a":7,"a":"text"},"text":"last"})");
    ASSERT_TRUE(body.has_value());
    ASSERT_NE(body->Text("text"), nullptr);
    EXPECT_EQ(*body->Text("text"), "last");
    EXPECT_EQ(body->Boolean("flag"), true);
    // A number is well formed but its value is not kept. Has() still reports it, which tells a
    // member of the wrong type from a missing one.
    EXPECT_TRUE(body->Has("number"));
    EXPECT_EQ(body->Text("number"), nullptr);
    EXPECT_EQ(body->Boolean("number"), std::nullopt);
    EXPECT_FALSE(body->IsObject("number"));
    EXPECT_FALSE(body->Has("missing"));

    ASSERT_NE(body->TextMembers("data"), nullptr);
    EXPECT_EQ(*body->TextMembers("data"), (std::map<std::string, std::string>{{"Data", "2"}, {"x", "y"}}));
    EXPECT_TRUE(body->IsObject("mixed"));
    // All or nothing: one member that is not text withholds the whole map, so a caller cannot
    // mistake part of an object for all of it.
    EXPECT_EQ(body->TextMembers("mixed"), nullptr);  // "b" is a number
    ASSERT_NE(body->TextMembers("fixed"), nullptr);  // the number was replaced by a text
    EXPECT_EQ(body->TextMembers("fixed")->at("a"), "text");

    // The escapes get a body of their own, because the escaped "text" above is replaced by its
    // later duplicate.
    std::optional<JsonBody> escapes = JsonBody::Parse(R"({"t":"a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00\u0000"})");
    ASSERT_TRUE(escapes.has_value());
    EXPECT_EQ(*escapes->Text("t"), "a\"b\\c/d\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80"s + '\0');
}

TEST(RequestDecoderTest, EachRouteTakesItsFieldsOrSaysWhatItExpected) {
    // Gives "ok" or the error's message, not its code. The parameter is auto because each decoder
    // returns an outcome of its own type.
    auto codeOf = [](const auto& outcome) { return outcome.ok() ? std::string("ok") : outcome.error->message; };

    // The unknown member "extra" is ignored, so a client may send more than the route reads.
    auto login = RequestDecoder::DecodeEmailCredentials(R"({"email":"a@b.ru","password":"secret","extra":[1]})");
    ASSERT_TRUE(login.ok());
    EXPECT_EQ(login.value->email, "a@b.ru");
    EXPECT_EQ(login.value->password, "secret");
    EXPECT_EQ(codeOf(RequestDecoder::DecodeEmailCredentials(R"({"email":"a@b.ru","password":5})")),
              R"(Invalid request: expected {"email": text, "password": text})");
    EXPECT_EQ(codeOf(RequestDecoder::DecodeEmailCredentials("not json")),
              "Invalid request: the body is not one well-formed JSON object of UTF-8 text");

    auto guest = RequestDecoder::DecodeCustomIdLogin(R"({"customId":"device"})");
    ASSERT_TRUE(guest.ok());
    // A missing createAccount means false, but one that is present must be a boolean: "yes" and
    // null are refused below, not read as false.
    EXPECT_FALSE(guest.value->createAccount);
    EXPECT_TRUE(RequestDecoder::DecodeCustomIdLogin(R"({"customId":"d","createAccount":true})").value->createAccount);
    EXPECT_EQ(codeOf(RequestDecoder::DecodeCustomIdLogin(R"({"customId":"d","createAccount":"yes"})")),
              "Invalid request: createAccount must be a boolean");
    EXPECT_EQ(codeOf(RequestDecoder::DecodeCustomIdLogin(R"({"customId":"d","createAccount":null})")),
              "Invalid request: createAccount must be a boolean");

    EXPECT_EQ(RequestDecoder::DecodeRecoveryRequest(R"({"email":"a@b.ru","titleId":"7A1F3"})").value->titleId, "7A1F3");
    EXPECT_EQ(RequestDecoder::DecodeFunctionCall(R"({"functionName":"CheckDate"})").value->functionName, "CheckDate");
    EXPECT_EQ(codeOf(RequestDecoder::DecodeFunctionCall("{}")), R"(Invalid request: expected {"functionName": text})");

    // The entry's value is itself JSON inside a text. It is unescaped once and then kept as text,
    // never parsed further; an empty value is allowed as well.
    auto update = RequestDecoder::DecodePlayerDataUpdate(R"({"data":{"Data":"{\"money\":5}","Backup":""}})");
    ASSERT_TRUE(update.ok());
    EXPECT_EQ(update.value->entries,
              (std::map<std::string, std::string>{{"Backup", ""}, {"Data", R"({"money":5})"}}));
    // An object as an entry's value gets a message of its own, apart from the one for "data" not
    // being an object at all.
    EXPECT_EQ(codeOf(RequestDecoder::DecodePlayerDataUpdate(R"({"data":{"Data":{"money":5}}})")),
              "Invalid request: entry values must be texts");
    EXPECT_EQ(codeOf(RequestDecoder::DecodePlayerDataUpdate(R"({"data":["Data"]})")),
              R"(Invalid request: expected {"data": {name: text, ...}})");
    // An empty body counts as {}, so the complaint is about the missing "data" and not about
    // malformed JSON.
    EXPECT_EQ(codeOf(RequestDecoder::DecodePlayerDataUpdate("")), R"(Invalid request: expected {"data": {name: text, ...}})");
}

TEST(RequestDecoderTest, BearerTokensInAnyLetterCaseOnly) {
    EXPECT_EQ(RequestDecoder::BearerToken("Bearer abc"), "abc");
    EXPECT_EQ(RequestDecoder::BearerToken("bEARER abc"), "abc");
    // A header without a token gives the same empty string as a missing header or another scheme,
    // so callers have one case to refuse.
    EXPECT_EQ(RequestDecoder::BearerToken("Bearer "), "");
    EXPECT_EQ(RequestDecoder::BearerToken("Basic abc"), "");
    // The space after the scheme is required; without it nothing is taken as a token.
    EXPECT_EQ(RequestDecoder::BearerToken("Bearerabc"), "");
    EXPECT_EQ(RequestDecoder::BearerToken(""), "");
}

}  // namespace
}  // namespace propwash::server
