/*
 * Runs a table of addresses through ServerEndpoint::Parse and compares the parts of each accepted
 * one: scheme, host, port and path prefix. Refused addresses must give no endpoint and must leave
 * a reason in the error text. A separate test looks into that reason for plain http sent to a
 * remote host.
 */
#include <gtest/gtest.h>

#include "online/ServerEndpoint.h"

namespace propwash::platform {
namespace {

// The defaults let a refused row give just its address and `false`; the remaining fields are
// compared for accepted rows alone.
struct EndpointCase {
    std::string url;
    bool accepted;
    bool secure = false;
    std::string host{};
    int port = 0;
    std::string prefix{};
};

TEST(ServerEndpointTest, PlainHttpOnlyForLoopbackAndHttpsForEveryOtherHost) {
    // Accepted rows also fix the normal form. A missing port becomes 80 for http and 443 for
    // https, the host is lower-cased, IPv6 brackets are dropped and a trailing slash is cut, so
    // "/propwash/" gives "/propwash" and "/" gives an empty prefix. Ports run from 1 to 65535,
    // which is why 0 and 65536 are refused.
    const std::vector<EndpointCase> cases{
        {"http://127.0.0.1:8080", true, false, "127.0.0.1", 8080, ""},
        {"http://127.45.6.7:1", true, false, "127.45.6.7", 1, ""},
        {"http://localhost", true, false, "localhost", 80, ""},
        {"HTTP://LocalHost:9000/", true, false, "localhost", 9000, ""},
        {"http://[::1]:8080", true, false, "::1", 8080, ""},
        {"http://[::ffff:127.0.0.1]:80", true, false, "::ffff:127.0.0.1", 80, ""},
        {"https://backend.example.com", true, true, "backend.example.com", 443, ""},
        {"https://backend.example.com:8443/propwash/", true, true, "backend.example.com", 8443, "/propwash"},
        {"https://127.0.0.1:9443", true, true, "127.0.0.1", 9443, ""},
        // Plain http to anything that is not this machine is refused.
        {"http://backend.example.com", false},
        {"http://10.0.0.5:8080", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        // Only the exact name is loopback: these may be answered by DNS, which could point them anywhere.
        {"http://localhost.", false},
        {"http://LOCALHOST.:8080", false},
        {"http://localhost..", false},
        {"http://app.localhost", false},
        {"http://localhost_", false},
        {"http://[::2]:80", false},
        {"http://0.0.0.0:8080", false},
        {"http://127.1", false},
        // Malformed.
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:8080", false},
        {"http://", false},
        {"http://127.0.0.1:0", false},
        {"http://127.0.0.1:65536", false},
        {"http://127.0.0.1:80x", false},
        {"http://127.0.0.1:", false},
        {"http://user:pw@127.0.0.1", false},
        {"https://host/a b", false},
        {"https://host/?q=1", false},
        {"http://[::1", false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto endpoint = ServerEndpoint::Parse(c.url, &error);
        // A mismatch ends the test here, so below this line a missing endpoint is an expected
        // refusal and a present one can be dereferenced.
        ASSERT_EQ(endpoint.has_value(), c.accepted) << c.url << " " << error;
        if (!endpoint) {
            EXPECT_FALSE(error.empty()) << c.url;
            continue;
        }
        EXPECT_EQ(endpoint->secure, c.secure) << c.url;
        EXPECT_EQ(endpoint->host, c.host) << c.url;
        EXPECT_EQ(endpoint->port, c.port) << c.url;
        EXPECT_EQ(endpoint->pathPrefix, c.prefix) << c.url;
    }
}

TEST(ServerEndpointTest, RefusalOfPlainHttpNamesHttps) {
    std::string error;
    EXPECT_FALSE(ServerEndpoint::Parse("http://backend.example.com", &error));
    // Looks for the one word, so the rest of the message may be reworded freely.
    EXPECT_NE(error.find("https"), std::string::npos);
}

}  // namespace
}  // namespace propwash::platform
