/*
 * Parses CIDR blocks and tests whether an address lies in one. Block and candidate both pass
 * through Canonical, so a mapped IPv4 peer matches an IPv4 block; then the families must agree and
 * the leading prefix bits be equal.
 */
#include "server/http/IpRange.h"

#include <array>
#include <charconv>

namespace propwash::server {
namespace {

namespace ip = boost::asio::ip;

// Both as 16 bytes, IPv4 in its first 4, so one comparison serves both families.
std::array<unsigned char, 16> BytesOf(const ip::address& address) {
    std::array<unsigned char, 16> bytes{};
    if (address.is_v4()) {
        const ip::address_v4::bytes_type v4 = address.to_v4().to_bytes();
        std::copy(v4.begin(), v4.end(), bytes.begin());
    } else {
        bytes = address.to_v6().to_bytes();
    }
    return bytes;
}

// Compares whole bytes, then the bits left over: a /20 checks two bytes and the top four bits of
// the third.
bool SamePrefix(const std::array<unsigned char, 16>& a, const std::array<unsigned char, 16>& b, unsigned bits) {
    std::size_t byte = 0;
    for (; bits >= 8; bits -= 8, ++byte) {
        if (a[byte] != b[byte]) return false;
    }
    // Ends here for whole-byte prefixes; at /128 the index is already 16, past the array. A /0
    // matches its whole family.
    if (bits == 0) return true;
    // With 4 bits left, 0xff shifted by 4 and cut to a byte is 0xf0.
    const auto mask = static_cast<unsigned char>(0xff << (8 - bits));
    return (a[byte] & mask) == (b[byte] & mask);
}

}  // namespace

std::optional<IpRange> IpRange::Parse(std::string_view cidr) {
    const std::size_t slash = cidr.find('/');
    std::optional<ip::address> network = ParseAddress(cidr.substr(0, slash));
    if (!network) return std::nullopt;
    const unsigned widest = network->is_v4() ? 32 : 128;
    unsigned bits = widest;
    if (slash != std::string_view::npos) {
        const std::string_view digits = cidr.substr(slash + 1);
        const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        // from_chars stops at the first non-digit, so the end check is what refuses "8x".
        if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || bits > widest) {
            return std::nullopt;
        }
    }
    return IpRange(*network, bits);
}

bool IpRange::Contains(const ip::address& address) const {
    const ip::address candidate = Canonical(address);
    if (candidate.is_v4() != _network.is_v4()) return false;
    return SamePrefix(BytesOf(candidate), BytesOf(_network), _prefixBits);
}

ip::address IpRange::Canonical(const ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        // This conversion throws for an address that is not mapped, hence the test before it.
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    return address;
}

std::optional<ip::address> IpRange::ParseAddress(std::string_view text) {
    boost::system::error_code ec;
    const ip::address address = ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    // A zone ("fe80::1%eth0") names an interface of the sender, which means nothing here.
    if (address.is_v6() && address.to_v6().scope_id() != 0) return std::nullopt;
    return Canonical(address);
}

}  // namespace propwash::server
