/*
 * Recognises and reads the header that a relaying proxy puts before a connection's own bytes.
 * Parse tells the text form from the binary one by the opening bytes and hands over to ParseText
 * or ParseBinary. Nothing is kept between calls: after Incomplete, the next call needs all the
 * bytes from the start again, with the newer ones added. On Complete, `length` tells where the
 * relayed data begins.
 */
#include "server/http/ProxyHeader.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "server/http/IpRange.h"

namespace propwash::server {
namespace {

namespace ip = boost::asio::ip;

constexpr std::string_view kTextPrefix = "PROXY ";
// The explicit length is needed because the signature holds a NUL byte, where a plain C string
// would end after four characters.
constexpr std::string_view kBinarySignature{"\r\n\r\n\0\r\nQUIT\n", 12};
// "PROXY TCP6 " + two full IPv6 addresses + two ports + CRLF: the longest line version 1 allows.
constexpr std::size_t kTextMaxLength = 107;

bool IsPrefixOf(std::string_view prefix, std::string_view signature) {
    return signature.substr(0, prefix.size()) == prefix;
}

// Two spaces in a row yield an empty word, so "TCP4 a  b 1 2" gives six words and fails
// ParseText's count of five.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

// Decimal digits only, 0 to 65535, with no leading zero: "0" and "443" pass; "", "080", "80x" and
// "65536" do not.
bool IsPort(std::string_view text) {
    unsigned port = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.empty() && failure == std::errc() && end == text.data() + text.size() && port <= 65535 &&
           (text.size() == 1 || text.front() != '0');
}

ProxyHeader Invalid() { return ProxyHeader{ProxyHeader::State::Invalid, 0, std::nullopt}; }

ProxyHeader ParseText(std::string_view received) {
    const std::size_t end = received.find("\r\n");
    if (end == std::string_view::npos) {
        // With no line end yet, fewer than 107 bytes may still grow into a valid line; from 107 on
        // the CRLF can no longer fit, so waiting stops.
        return received.size() < kTextMaxLength ? ProxyHeader{} : Invalid();
    }
    if (end + 2 > kTextMaxLength) return Invalid();
    const std::vector<std::string_view> words = Words(received.substr(kTextPrefix.size(), end - kTextPrefix.size()));
    const ProxyHeader local{ProxyHeader::State::Complete, end + 2, std::nullopt};
    if (!words.empty() && words[0] == "UNKNOWN") return local;
    if (words.size() != 5 || (words[0] != "TCP4" && words[0] != "TCP6")) return Invalid();
    const std::optional<ip::address> source = IpRange::ParseAddress(words[1]);
    const std::optional<ip::address> destination = IpRange::ParseAddress(words[2]);
    const bool v4 = words[0] == "TCP4";
    if (!source || !destination || source->is_v4() != v4 || destination->is_v4() != v4) return Invalid();
    if (!IsPort(words[3]) || !IsPort(words[4])) return Invalid();
    return ProxyHeader{ProxyHeader::State::Complete, end + 2, source};
}

// After the 12 signature bytes come version and command, family and transport, and a two-byte
// big-endian length. For example 0x21 0x11 0x00 0x0C is version 2, command 1, family 1, transport
// 1 and 12 address bytes, 28 bytes in all.
ProxyHeader ParseBinary(std::string_view received) {
    constexpr std::size_t kFixed = 16;
    if (received.size() < kFixed) return ProxyHeader{};
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(received[at]); };
    const unsigned version = byte(12) >> 4;
    const unsigned command = byte(12) & 0x0f;
    const unsigned family = byte(13) >> 4;
    const unsigned transport = byte(13) & 0x0f;
    const std::size_t addressBytes = (static_cast<std::size_t>(byte(14)) << 8) | byte(15);
    // Checked before waiting for the address bytes, so an oversized header is refused from its
    // first 16 bytes instead of being buffered.
    if (version != 2 || command > 1 || kFixed + addressBytes > ProxyHeader::kMaxLength) return Invalid();
    if (received.size() < kFixed + addressBytes) return ProxyHeader{};
    const std::size_t length = kFixed + addressBytes;
    // LOCAL: the proxy's own connection; no address family or not a stream: no client to name.
    if (command == 0 || family == 0 || transport != 1)
        return ProxyHeader{ProxyHeader::State::Complete, length, std::nullopt};
    // 12 bytes are two IPv4 addresses and two ports; IPv6 below needs 36. Only the source, which
    // comes first, is read. Extra bytes are allowed and counted in `length`; too few fall through
    // to Invalid.
    if (family == 1 && addressBytes >= 12) {
        ip::address_v4::bytes_type source{};
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = byte(kFixed + i);
        return ProxyHeader{ProxyHeader::State::Complete, length, ip::address(ip::address_v4(source))};
    }
    if (family == 2 && addressBytes >= 36) {
        ip::address_v6::bytes_type source{};
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = byte(kFixed + i);
        return ProxyHeader{ProxyHeader::State::Complete, length,
                           IpRange::Canonical(ip::address(ip::address_v6(source)))};
    }
    if (family == 3) return ProxyHeader{ProxyHeader::State::Complete, length, std::nullopt};  // a Unix socket
    return Invalid();
}

}  // namespace

ProxyHeader ProxyHeader::Parse(std::string_view received) {
    // A short input that still matches an opening is Incomplete, the empty one included; "PRO"
    // waits, "GET" is Invalid at once.
    if (received.size() < kTextPrefix.size() && IsPrefixOf(received, kTextPrefix)) return ProxyHeader{};
    if (received.substr(0, kTextPrefix.size()) == kTextPrefix) return ParseText(received);
    if (received.size() < kBinarySignature.size() && IsPrefixOf(received, kBinarySignature)) return ProxyHeader{};
    if (received.substr(0, kBinarySignature.size()) == kBinarySignature) return ParseBinary(received);
    return Invalid();
}

// The text form needs all six bytes of "PROXY ". The binary form needs five, because its first
// four are just two blank lines and the fifth is the telling NUL.
bool ProxyHeader::StartsLikeOne(std::string_view received) {
    if (received.empty()) return false;
    const std::size_t textPart = std::min(received.size(), kTextPrefix.size());
    const std::size_t binaryPart = std::min(received.size(), kBinarySignature.size());
    return (textPart == kTextPrefix.size() && received.substr(0, textPart) == kTextPrefix) ||
           (binaryPart >= 5 && received.substr(0, binaryPart) == kBinarySignature.substr(0, binaryPart));
}

}  // namespace propwash::server
