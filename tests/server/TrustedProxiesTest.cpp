/*
 * Checks how a server finds the real client address behind proxies, in three table-driven tests.
 * The first covers address ranges, the second the walk through a forwarded-for list that relies on
 * those ranges, and the third the PROXY protocol headers, both the text form and the binary one.
 * Each loop prints its input on failure, so a broken row can be found without a debugger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/http/IpRange.h"
#include "server/http/ProxyHeader.h"
#include "server/http/TrustedProxies.h"

namespace propwash::server {
namespace {

namespace ip = boost::asio::ip;

// Builds the trusted set from range texts. A range that does not parse fails the calling test
// here, with the parser's message, though the test carries on.
TrustedProxies Proxies(const std::vector<std::string>& ranges) {
    TrustedProxies proxies;
    std::string error;
    EXPECT_TRUE(TrustedProxies::Parse(ranges, proxies, error)) << error;
    return proxies;
}

TEST(TrustedProxiesTest, RangesHoldWhatTheirPrefixCovers) {
    struct Case {
        const char* range;
        const char* address;
        bool inside;
    };
    const Case cases[] = {
        {"10.0.0.0/8", "10.255.1.2", true},
        {"10.0.0.0/8", "11.0.0.1", false},
        {"192.168.4.0/22", "192.168.7.255", true},
        {"192.168.4.0/22", "192.168.8.0", false},
        {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "192.0.2.8", false},
        {"0.0.0.0/0", "203.0.113.1", true},
        {"0.0.0.0/0", "2001:db8::1", false},      // one family never holds the other
        {"10.0.0.0/8", "::ffff:10.1.2.3", true},  // IPv4 reaching an IPv6 socket
        {"2001:db8::/32", "2001:db8:ffff::1", true},
        {"2001:db8::/32", "2001:db9::1", false},
        {"2001:db8::/127", "2001:db8::1", true},
        {"2001:db8::/127", "2001:db8::2", false},
        {"::1", "::1", true},
        {"::/0", "10.0.0.1", false},
    };
    for (const Case& c : cases) {
        std::optional<IpRange> range = IpRange::Parse(c.range);
        // ASSERT leaves the test here, because the next line dereferences the optional.
        ASSERT_TRUE(range) << c.range;
        EXPECT_EQ(range->Contains(ip::make_address(c.address)), c.inside) << c.range << " " << c.address;
    }
    // Rejected are prefixes outside 0 to 32 or 0 to 128, trailing characters, a missing octet, a
    // host name and an IPv6 address with a zone.
    for (const char* bad :
         {"", "10.0.0.0/33", "10.0.0.0/-1", "10.0.0.0/8x", "10.0.0/8", "::/129", "host/8", "fe80::1%lo"}) {
        EXPECT_FALSE(IpRange::Parse(bad)) << bad;
    }
}

TEST(TrustedProxiesTest, TheClientIsTheRightMostHopNoTrustedProxyVouchesFor) {
    const TrustedProxies proxies = Proxies({"10.0.0.0/8", "2001:db8:1::/48"});
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        // Not a trusted peer: whatever it says is ignored.
        {"203.0.113.5", "198.51.100.1", "203.0.113.5"},
        {"203.0.113.5", "", "203.0.113.5"},
        // One balancer in front.
        {"10.0.0.2", "198.51.100.1", "198.51.100.1"},
        {"10.0.0.2", " 198.51.100.1 ", "198.51.100.1"},
        // A player forging a left-most entry gains nothing: the balancer appends what it saw.
        {"10.0.0.2", "1.2.3.4, 198.51.100.1", "198.51.100.1"},
        // Two trusted hops, then the client.
        {"10.0.0.2", "198.51.100.1, 10.9.9.9", "198.51.100.1"},
        // Several headers read as one list, in order.
        {"10.0.0.2", "1.2.3.4,198.51.100.1,10.9.9.9", "198.51.100.1"},
        // Every hop trusted: the left-most.
        {"10.0.0.2", "10.1.1.1, 10.2.2.2", "10.1.1.1"},
        // Nothing forwarded: the proxy itself (its own health checks).
        {"10.0.0.2", "", "10.0.0.2"},
        {"10.0.0.2", " , ", "10.0.0.2"},
        // A hop that is no address stops the walk at the last trusted one.
        {"10.0.0.2", "198.51.100.1, unknown", "10.0.0.2"},
        {"10.0.0.2", "198.51.100.1, _hidden, 10.3.3.3", "10.3.3.3"},
        {"10.0.0.2", "garbage, 10.3.3.3", "10.3.3.3"},
        // Ports and brackets as some proxies write them; IPv6 in canonical text.
        {"10.0.0.2", "198.51.100.1:5123", "198.51.100.1"},
        {"10.0.0.2", "[2001:DB8:2::7]:443", "2001:db8:2::7"},
        {"10.0.0.2", "2001:db8:2:0:0:0:0:7", "2001:db8:2::7"},
        {"10.0.0.2", "::ffff:198.51.100.1", "198.51.100.1"},
        // An IPv6 proxy, and an IPv4 peer seen on an IPv6 socket.
        {"2001:db8:1::5", "198.51.100.1", "198.51.100.1"},
        {"::ffff:10.0.0.2", "198.51.100.1", "198.51.100.1"},
        {"::ffff:203.0.113.5", "198.51.100.1", "203.0.113.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxies.ClientAddress(ip::make_address(c.peer), c.forwardedFor), c.client)
            << c.peer << " / " << c.forwardedFor;
    }
    // A default-constructed set trusts nobody, so the peer's own address is the answer whatever
    // was forwarded.
    EXPECT_EQ(TrustedProxies().ClientAddress(ip::make_address("10.0.0.2"), "198.51.100.1"), "10.0.0.2");
}

// Appends byte by byte, so zero bytes stay in the string; text built from a plain C literal would
// end at the first one.
std::string Binary(std::initializer_list<int> bytes) {
    std::string text;
    for (int byte : bytes) text += static_cast<char>(byte);
    return text;
}

// The 12 bytes that open a binary header. The lengths expected below count them.
const std::string kSignature = Binary({0x0d, 0x0a, 0x0d, 0x0a, 0x00, 0x0d, 0x0a, 0x51, 0x55, 0x49, 0x54, 0x0a});

TEST(TrustedProxiesTest, ProxyHeadersOfBothVersionsNameTheClient) {
    using State = ProxyHeader::State;
    // Length 0x000c is 12: two IPv4 addresses and two ports. With the 12 signature bytes and 4
    // fixed bytes the header takes 28.
    const std::string v4 =
        kSignature + Binary({0x21, 0x11, 0x00, 0x0c, 198, 51, 100, 9, 10, 0, 0, 1, 0x1f, 0x90, 0x00, 0x50});
    // Length 0x24 is 36: two 16-byte addresses and two ports, 52 bytes in total. The source is 20
    // 01 0d b8, ten zeros, then 01 02, which prints as 2001:db8::102.
    const std::string v6 = kSignature + Binary({0x21, 0x21, 0x00, 0x24, 0x20, 0x01, 0x0d, 0xb8}) +
                           std::string(10, '\0') + Binary({0x01, 0x02}) + std::string(16, '\0') + Binary({0, 1, 0, 2});
    // The LOCAL command with no address block: complete after 16 bytes, but without a source.
    const std::string local = kSignature + Binary({0x20, 0x00, 0x00, 0x00});
    // Length 0x0f is 15: the 12 address bytes and a 3-byte extension, which must be counted in the
    // 31 bytes although it does not change the source.
    const std::string withTlv =
        kSignature + Binary({0x21, 0x11, 0x00, 0x0f, 198, 51, 100, 9, 10, 0, 0, 1, 0, 1, 0, 2, 0x04, 0x00, 0x00});
    struct Case {
        std::string received;
        State state;
        std::size_t length;
        const char* source;  // "" for none
    };
    // The length covers the header alone, so the request bytes after it are left for the next
    // reader. Incomplete means more bytes could still finish the header; 200 A's without a line
    // end are already Invalid, so a reader does not wait for an end that cannot come.
    const std::vector<Case> cases = {
        {"PROXY TCP4 198.51.100.9 10.0.0.1 56324 443\r\nGET / HTTP/1.1\r\n", State::Complete, 44, "198.51.100.9"},
        {"PROXY TCP6 2001:db8::9 2001:db8::1 56324 443\r\n", State::Complete, 46, "2001:db8::9"},
        {"PROXY UNKNOWN\r\n", State::Complete, 15, ""},
        {"PROXY UNKNOWN ffff::1 ffff::2 1 2\r\n", State::Complete, 35, ""},
        {"PROXY TCP4 198.51.100.9 10.0.0.1 56324", State::Incomplete, 0, ""},
        {"PROX", State::Incomplete, 0, ""},
        {"PROXY TCP4 198.51.100.9 10.0.0.1 56324 70000\r\n", State::Invalid, 0, ""},
        {"PROXY TCP4 2001:db8::9 10.0.0.1 1 2\r\n", State::Invalid, 0, ""},
        {"PROXY TCP6 198.51.100.9 10.0.0.1 1 2\r\n", State::Invalid, 0, ""},
        {"PROXY TCP4 198.51.100.9 10.0.0.1 1\r\n", State::Invalid, 0, ""},
        {"PROXY TCP4  198.51.100.9 10.0.0.1 1 2\r\n", State::Invalid, 0, ""},
        {"PROXY UDP4 198.51.100.9 10.0.0.1 1 2\r\n", State::Invalid, 0, ""},
        {"PROXY " + std::string(200, 'A'), State::Invalid, 0, ""},
        {"GET / HTTP/1.1\r\n\r\n", State::Invalid, 0, ""},
        {v4 + "GET", State::Complete, 28, "198.51.100.9"},
        {v6, State::Complete, 52, "2001:db8::102"},
        {local, State::Complete, 16, ""},
        {withTlv, State::Complete, 31, "198.51.100.9"},
        {v4.substr(0, 20), State::Incomplete, 0, ""},
        {kSignature.substr(0, 7), State::Incomplete, 0, ""},
        {kSignature + Binary({0x31, 0x11, 0x00, 0x0c}), State::Invalid, 0, ""},              // version 3
        {kSignature + Binary({0x22, 0x11, 0x00, 0x0c}), State::Invalid, 0, ""},              // no such command
        {kSignature + Binary({0x21, 0x11, 0x00, 0x04, 1, 2, 3, 4}), State::Invalid, 0, ""},  // addresses cut short
        {kSignature + Binary({0x21, 0x11, 0xff, 0xff}), State::Invalid, 0, ""},  // longer than any proxy sends
    };
    for (const Case& c : cases) {
        const ProxyHeader header = ProxyHeader::Parse(c.received);
        EXPECT_EQ(header.state, c.state) << c.received;
        // Length and source are compared only for a complete header.
        if (c.state != State::Complete) continue;
        EXPECT_EQ(header.length, c.length) << c.received;
        EXPECT_EQ(header.source ? header.source->to_string() : "", c.source) << c.received;
    }
    EXPECT_TRUE(ProxyHeader::StartsLikeOne("PROXY TCP4 "));
    // Five bytes of the signature are enough for a yes. The two refusals below share their first
    // letters with "PROXY " but then differ.
    EXPECT_TRUE(ProxyHeader::StartsLikeOne(kSignature.substr(0, 5)));
    EXPECT_FALSE(ProxyHeader::StartsLikeOne("POST /v1/login/email HTTP/1.1\r\n"));
    EXPECT_FALSE(ProxyHeader::StartsLikeOne("PROXYS"));
}

}  // namespace
}  // namespace propwash::server
