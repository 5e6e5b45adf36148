/*
 * Parse is the one way in: it trims the text, checks the whole address, splits it at its single @,
 * and hands each half to its own checker. Only text that passes every check is lower-cased and
 * wrapped. All length limits count bytes, not characters, so UTF-8 letters use them up faster.
 */
#include "server/core/EmailAddress.h"

#include <algorithm>

#include "server/core/Utf8.h"

namespace propwash::server {
namespace {

constexpr std::size_t kMaxAddressBytes = 254;
constexpr std::size_t kMaxLocalBytes = 64;
constexpr std::size_t kMaxLabelBytes = 63;

bool IsAsciiAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLocalSymbol(unsigned char c) {
    static constexpr std::string_view kSymbols = "!#$%&'*+/=?^_`{|}~-";
    return kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<EmailAddress> EmailAddress::Parse(std::string_view text) {
    std::string_view address = Trimmed(text);
    // Checking the whole address here lets the checks below accept any byte from 0x80 up without
    // decoding it.
    if (address.size() > kMaxAddressBytes || !Utf8::IsValid(address)) return std::nullopt;
    std::size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    if (!IsValidLocalPart(address.substr(0, at)) || !IsValidDomain(address.substr(at + 1))) return std::nullopt;
    std::string normalized(address);
    // Only A to Z change, so the length stays the same and addresses differing in the case of a
    // non-ASCII letter stay distinct.
    std::transform(normalized.begin(), normalized.end(), normalized.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return EmailAddress(std::move(normalized));
}

bool EmailAddress::IsValidLocalPart(std::string_view local) {
    if (local.empty() || local.size() > kMaxLocalBytes) return false;
    // Dots may only separate non-empty pieces: "a.b" passes, while ".a", "a." and "a..b" fail.
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
    return std::all_of(local.begin(), local.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return IsAsciiAlnum(c) || IsLocalSymbol(c) || c == '.' || c >= 0x80;
    });
}

bool EmailAddress::IsValidDomain(std::string_view domain) {
    if (domain.empty() || domain.find('.') == std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = domain.find('.', start);
        // For "mail.ru" the labels are "mail" (start 0, dot 4) and "ru" (start 5, no dot left, so
        // the rest is taken). A trailing dot leaves start at the domain's end, which yields an
        // empty label and a refusal.
        std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!IsValidLabel(label)) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool EmailAddress::IsValidLabel(std::string_view label) {
    if (label.empty() || label.size() > kMaxLabelBytes) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return IsAsciiAlnum(c) || c == '-' || c >= 0x80;
    });
}

}  // namespace propwash::server
