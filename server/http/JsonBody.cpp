#include "server/http/JsonBody.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "server/core/Utf8.h"

namespace propwash::server {
namespace {

using Refusal = JsonBody::Refusal;

// The unread rest of the body, and what reading it has used of the limits so far. A reader that
// returns false has set `refusal` when a limit stopped it; otherwise the body is malformed.
struct Cursor {
    const char* at;
    const char* end;
    const JsonBody::Limits& limits;
    std::size_t values = 0;
    std::size_t keptTextBytes = 0;
    Refusal refusal = Refusal::Malformed;

    bool AtEnd() const { return at >= end; }
    char Peek() const { return *at; }

    // Each value anywhere in the body, counted as it starts.
    bool CountValue() { return Within(++values <= limits.maxValues, Refusal::TooManyValues); }
    // `depth` containers open at once, the body's own object being the first.
    bool Open(std::size_t depth) { return Within(depth <= limits.maxDepth, Refusal::TooDeep); }
    // Names and texts the body keeps.
    bool Keep(std::size_t bytes) {
        keptTextBytes += bytes;
        return Within(keptTextBytes <= limits.maxTextBytes, Refusal::TooMuchText);
    }

private:
    bool Within(bool within, Refusal otherwise) {
        if (!within) refusal = otherwise;
        return within;
    }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when none of the eight bytes at `at` ends a plain run of string text: no quote, no backslash,
// no control character (the classic "has a zero byte" and "has a byte below n" word tests).
bool IsPlainWord(const char* at) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    const bool hasControl = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
    return !hasControl && !hasZeroByte(word ^ (kOnes * '"')) && !hasZeroByte(word ^ (kOnes * '\\'));
}

void SkipSpace(Cursor& cursor) {
    while (!cursor.AtEnd() && IsSpace(cursor.Peek())) ++cursor.at;
}

// Skips white space, then takes `expected` if it comes next.
bool Take(Cursor& cursor, char expected) {
    SkipSpace(cursor);
    if (cursor.AtEnd() || cursor.Peek() != expected) return false;
    ++cursor.at;
    return true;
}

bool TakeWord(Cursor& cursor, std::string_view word) {
    if (static_cast<std::size_t>(cursor.end - cursor.at) < word.size()) return false;
    if (std::string_view(cursor.at, word.size()) != word) return false;
    cursor.at += word.size();
    return true;
}

bool ReadHex4(Cursor& cursor, unsigned& value) {
    if (cursor.end - cursor.at < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *cursor.at++;
        const unsigned digit = IsDigit(c)               ? static_cast<unsigned>(c - '0')
                               : (c >= 'a' && c <= 'f') ? static_cast<unsigned>(c - 'a' + 10)
                               : (c >= 'A' && c <= 'F') ? static_cast<unsigned>(c - 'A' + 10)
                                                        : 16u;
        if (digit == 16u) return false;
        value = value * 16 + digit;
    }
    return true;
}

void AppendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// \uXXXX after the backslash and 'u': one code point, a surrogate pair taken whole.
bool ReadUnicodeEscape(Cursor& cursor, std::string& out) {
    unsigned codePoint = 0;
    if (!ReadHex4(cursor, codePoint)) return false;
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) return false;  // a low surrogate alone
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        unsigned low = 0;
        if (!TakeWord(cursor, "\\u") || !ReadHex4(cursor, low) || low < 0xDC00 || low > 0xDFFF) return false;
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, codePoint);
    return true;
}

bool ReadEscape(Cursor& cursor, std::string& out) {
    if (cursor.AtEnd()) return false;
    switch (*cursor.at++) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': return ReadUnicodeEscape(cursor, out);
        default: return false;
    }
}

bool EndsPlainRun(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

// A string whose opening quote is next; its text replaces `out`. Plain runs are copied whole, and
// an escaped quote, backslash or slash (most escapes of a save record) starts the next run itself.
// Escapes only ever add whole UTF-8 sequences, so checking the result checks the raw bytes too.
bool ReadString(Cursor& cursor, std::string& out) {
    out.clear();
    ++cursor.at;
    const char* run = cursor.at;
    while (true) {
        while (cursor.end - cursor.at >= 8 && IsPlainWord(cursor.at)) cursor.at += 8;
        while (!cursor.AtEnd() && !EndsPlainRun(cursor.Peek())) ++cursor.at;
        if (cursor.AtEnd()) return false;
        out.append(run, static_cast<std::size_t>(cursor.at - run));
        const char stop = *cursor.at++;
        if (stop == '"') return Utf8::IsValid(out);
        if (stop != '\\' || cursor.AtEnd()) return false;  // a raw control character, or the input ends
        const char escaped = cursor.Peek();
        if (escaped == '"' || escaped == '\\' || escaped == '/') {
            run = cursor.at++;
            continue;
        }
        if (!ReadEscape(cursor, out)) return false;
        run = cursor.at;
    }
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool SkipNumber(Cursor& cursor) {
    auto digits = [&cursor] {
        const char* start = cursor.at;
        while (!cursor.AtEnd() && IsDigit(cursor.Peek())) ++cursor.at;
        return cursor.at > start;
    };
    if (!cursor.AtEnd() && cursor.Peek() == '-') ++cursor.at;
    if (cursor.AtEnd()) return false;
    if (cursor.Peek() == '0') {
        ++cursor.at;
    } else if (!digits()) {
        return false;
    }
    if (!cursor.AtEnd() && cursor.Peek() == '.') {
        ++cursor.at;
        if (!digits()) return false;
    }
    if (!cursor.AtEnd() && (cursor.Peek() == 'e' || cursor.Peek() == 'E')) {
        ++cursor.at;
        if (!cursor.AtEnd() && (cursor.Peek() == '+' || cursor.Peek() == '-')) ++cursor.at;
        if (!digits()) return false;
    }
    return true;
}

// A value that is neither an object nor an array.
bool SkipScalar(Cursor& cursor, std::string& scratch) {
    if (!cursor.CountValue()) return false;
    switch (cursor.Peek()) {
        case '"': return ReadString(cursor, scratch);
        case 't': return TakeWord(cursor, "true");
        case 'f': return TakeWord(cursor, "false");
        case 'n': return TakeWord(cursor, "null");
        default: return SkipNumber(cursor);
    }
}

// `"name" :` of an object member.
bool ReadMemberName(Cursor& cursor, std::string& name) {
    SkipSpace(cursor);
    if (cursor.AtEnd() || cursor.Peek() != '"' || !ReadString(cursor, name)) return false;
    return Take(cursor, ':');
}

// After a value inside the open containers: closes what ends here, then reads past a comma (and the
// next member's name in an object). `done` is set when the outermost container has closed.
bool AfterValue(Cursor& cursor, std::vector<char>& open, std::string& scratch, bool& done) {
    while (!open.empty()) {
        SkipSpace(cursor);
        if (cursor.AtEnd()) return false;
        const char c = *cursor.at++;
        if (c == ',') return open.back() == '[' || ReadMemberName(cursor, scratch);
        if (c != (open.back() == '{' ? '}' : ']')) return false;
        open.pop_back();
    }
    done = true;
    return true;
}

// Checks and skips any value inside `depth` open containers, within the depth limit (no recursion,
// so nothing overflows either way).
bool SkipValue(Cursor& cursor, std::size_t depth) {
    std::vector<char> open;
    std::string scratch;
    while (true) {
        SkipSpace(cursor);
        if (cursor.AtEnd()) return false;
        const char c = cursor.Peek();
        if (c == '{' || c == '[') {
            if (!cursor.CountValue() || !cursor.Open(depth + open.size() + 1)) return false;
            ++cursor.at;
            const char close = c == '{' ? '}' : ']';
            if (!Take(cursor, close)) {
                open.push_back(c);
                if (c == '{' && !ReadMemberName(cursor, scratch)) return false;
                continue;
            }
        } else if (!SkipScalar(cursor, scratch)) {
            return false;
        }
        bool done = false;
        if (!AfterValue(cursor, open, scratch, done)) return false;
        if (done) return true;
    }
}

// The members of an object whose '{' is next: texts kept, everything else checked and skipped.
bool ReadObjectField(Cursor& cursor, JsonBody::Field& field) {
    constexpr std::size_t kDepth = 2;  // inside the body's object and this one
    field.kind = JsonBody::Field::Kind::Object;
    if (!cursor.Open(kDepth)) return false;
    ++cursor.at;
    if (Take(cursor, '}')) return true;
    std::string name;
    do {
        if (!ReadMemberName(cursor, name) || !cursor.Keep(name.size())) return false;
        SkipSpace(cursor);
        if (cursor.AtEnd()) return false;
        if (cursor.Peek() == '"') {
            std::string text;
            if (!cursor.CountValue() || !ReadString(cursor, text) || !cursor.Keep(text.size())) return false;
            field.otherMembers.erase(name);
            field.textMembers.insert_or_assign(name, std::move(text));
        } else {
            if (!SkipValue(cursor, kDepth)) return false;
            field.textMembers.erase(name);
            field.otherMembers.insert(name);
        }
    } while (Take(cursor, ','));
    return Take(cursor, '}');
}

bool ReadField(Cursor& cursor, JsonBody::Field& field) {
    using Kind = JsonBody::Field::Kind;
    SkipSpace(cursor);
    if (cursor.AtEnd()) return false;
    const char c = cursor.Peek();
    if (c != '"' && c != '{' && c != 't' && c != 'f') {
        field.kind = Kind::Other;
        return SkipValue(cursor, 1);
    }
    if (!cursor.CountValue()) return false;
    switch (c) {
        case '"': field.kind = Kind::Text; return ReadString(cursor, field.text) && cursor.Keep(field.text.size());
        case '{': return ReadObjectField(cursor, field);
        case 't': field.kind = Kind::Boolean; field.boolean = true; return TakeWord(cursor, "true");
        default: field.kind = Kind::Boolean; field.boolean = false; return TakeWord(cursor, "false");
    }
}

}  // namespace

std::optional<JsonBody> JsonBody::Parse(std::string_view text) { return Read(text, Limits{}).body; }

JsonBody::Parsed JsonBody::Read(std::string_view text, const Limits& limits) {
    JsonBody body;
    if (text.empty()) return {std::move(body), Refusal::None};
    Cursor cursor{text.data(), text.data() + text.size(), limits};
    const auto refused = [&cursor] { return Parsed{std::nullopt, cursor.refusal}; };
    TakeWord(cursor, "\xEF\xBB\xBF");
    if (!Take(cursor, '{')) return refused();
    if (!Take(cursor, '}')) {
        std::string name;
        do {
            Field field;
            if (!ReadMemberName(cursor, name) || !cursor.Keep(name.size()) || !ReadField(cursor, field)) {
                return refused();
            }
            body._fields.insert_or_assign(name, std::move(field));
        } while (Take(cursor, ','));
        if (!Take(cursor, '}')) return refused();
    }
    SkipSpace(cursor);
    if (!cursor.AtEnd()) return refused();
    return {std::move(body), Refusal::None};
}

bool JsonBody::Has(const std::string& name) const { return Find(name) != nullptr; }

const std::string* JsonBody::Text(const std::string& name) const {
    const Field* field = Find(name);
    return field && field->kind == Field::Kind::Text ? &field->text : nullptr;
}

std::optional<bool> JsonBody::Boolean(const std::string& name) const {
    const Field* field = Find(name);
    if (!field || field->kind != Field::Kind::Boolean) return std::nullopt;
    return field->boolean;
}

const std::map<std::string, std::string>* JsonBody::TextMembers(const std::string& name) const {
    const Field* field = Find(name);
    if (!field || field->kind != Field::Kind::Object || !field->otherMembers.empty()) return nullptr;
    return &field->textMembers;
}

bool JsonBody::IsObject(const std::string& name) const {
    const Field* field = Find(name);
    return field && field->kind == Field::Kind::Object;
}

const JsonBody::Field* JsonBody::Find(const std::string& name) const {
    auto found = _fields.find(name);
    return found == _fields.end() ? nullptr : &found->second;
}

}  // namespace propwash::server
