/*
 * Checks, counts and decodes UTF-8 held in byte strings, keeping no state. IsValid and Decode walk
 * the text one sequence at a time through SequenceLength, which holds the rules of
 * well-formedness; IsValid also skips plain ASCII eight bytes at a time. CountCodePoints checks
 * nothing, so its count is right only for text that IsValid accepts.
 */
#include "server/core/Utf8.h"

#include <cstdint>
#include <cstring>

namespace propwash::server {
namespace {

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

// True when the eight bytes at `at` are all ASCII (most of a save record is).
bool IsAsciiWord(const char* at) {
    std::uint64_t word = 0;
    // Copied rather than read through a cast pointer, since the text may start at any alignment.
    std::memcpy(&word, at, kWordBytes);
    return (word & 0x8080808080808080ull) == 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the sequence starting at text[i], or 0 when it is malformed.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    unsigned char lead = byte(0);
    // The lead's high bits give the length: 0xD0 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0x80 matches no case and gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(byte(k))) return 0;
    }
    if (length == 2 && lead < 0xC2) return 0;                            // overlong
    if (length == 3 && lead == 0xE0 && byte(1) < 0xA0) return 0;         // overlong
    if (length == 3 && lead == 0xED && byte(1) >= 0xA0) return 0;        // surrogate
    if (length == 4 && lead == 0xF0 && byte(1) < 0x90) return 0;         // overlong
    if (length == 4 && (lead > 0xF4 || (lead == 0xF4 && byte(1) >= 0x90))) return 0;  // above U+10FFFF
    return length;
}

}  // namespace

bool Utf8::IsValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (i + kWordBytes <= text.size() && IsAsciiWord(text.data() + i)) {
            i += kWordBytes;
            continue;
        }
        std::size_t length = SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::size_t Utf8::CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

std::u32string Utf8::Decode(std::string_view text) {
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(text, i);
        if (length == 0) break;
        const auto lead = static_cast<unsigned char>(text[i]);
        // The mask keeps the lead's payload bits, 0x1F for two bytes: 0xD0 0x9F gives 0x10, then
        // 0x10 << 6 | 0x1F, which is U+041F.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        codePoints.push_back(codePoint);
        i += length;
    }
    return codePoints;
}

}  // namespace propwash::server
