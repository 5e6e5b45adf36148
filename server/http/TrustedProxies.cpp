/*
 * Decides which address counts as the client when requests may come through proxies. Parse fills
 * the list of trusted ranges, Trusts tests one address against it, and ClientAddress walks the
 * forwarded list with ParseForwardedEntry for as long as the hops are trusted.
 */
#include "server/http/TrustedProxies.h"

#include <algorithm>

namespace propwash::server {
namespace {

namespace ip = boost::asio::ip;

std::string_view Trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

// Replaces earlier ranges. On failure `parsed` holds only the ranges before the bad entry, so it
// should not be used.
bool TrustedProxies::Parse(const std::vector<std::string>& ranges, TrustedProxies& parsed, std::string& error) {
    parsed._ranges.clear();
    for (const std::string& text : ranges) {
        std::optional<IpRange> range = IpRange::Parse(text);
        if (!range) {
            error = "--trusted-proxy takes an address or a CIDR block (10.0.0.0/8, 2001:db8::/32), not " + text;
            return false;
        }
        parsed._ranges.push_back(*range);
    }
    return true;
}

// With no ranges this is false for every address, so ClientAddress then ignores the forwarded
// list.
bool TrustedProxies::Trusts(const ip::address& address) const {
    return std::any_of(_ranges.begin(), _ranges.end(), [&](const IpRange& range) { return range.Contains(address); });
}

std::string TrustedProxies::ClientAddress(const ip::address& peer, std::string_view forwardedFor) const {
    ip::address client = IpRange::Canonical(peer);
    if (!Trusts(client)) return client.to_string();
    // Right to left: each trusted hop vouches for the one before it, until one is not trusted.
    while (!Trimmed(forwardedFor).empty()) {
        const std::size_t comma = forwardedFor.rfind(',');
        const std::string_view entry = comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        // Blank entries, as in "a, , b", are skipped and do not end the walk.
        if (Trimmed(entry).empty()) continue;
        std::optional<ip::address> hop = ParseForwardedEntry(entry);
        if (!hop) break;
        client = *hop;
        if (!Trusts(client)) break;
    }
    return client.to_string();
}

std::optional<ip::address> TrustedProxies::ParseForwardedEntry(std::string_view entry) {
    entry = Trimmed(entry);
    // Brackets separate an IPv6 address from its port: "[2001:db8::7]:443" gives 2001:db8::7, and
    // the port is dropped unread.
    if (!entry.empty() && entry.front() == '[') {
        const std::size_t close = entry.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view rest = entry.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
        std::optional<ip::address> address = IpRange::ParseAddress(entry.substr(1, close - 1));
        if (address && !address->is_v6()) return std::nullopt;
        return address;
    }
    // One colon: IPv4 with a port. More: a bare IPv6 address.
    const std::size_t colon = entry.find(':');
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
        std::optional<ip::address> address = IpRange::ParseAddress(entry.substr(0, colon));
        if (address && !address->is_v4()) return std::nullopt;
        return address;
    }
    return IpRange::ParseAddress(entry);
}

}  // namespace propwash::server
