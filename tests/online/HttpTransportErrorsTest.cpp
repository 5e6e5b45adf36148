/*
 * Feeds a table of cpp-httplib errors through HttpTransportErrors::Classify and checks the text
 * that comes out. With a limit of 500 ms, a failure that took the whole limit reads as a timeout,
 * a quicker one as lost data, and a connection error for an unknown host as a failed lookup.
 */
#include <gtest/gtest.h>

#include "online/HttpTransportErrors.h"

namespace propwash::platform {
namespace {

using namespace std::chrono_literals;

struct TransportCase {
    httplib::Error error;
    std::chrono::milliseconds elapsed;
    bool resolves;
    std::string_view expected;
};

TEST(HttpTransportErrorsTest, EveryFailureBecomesOneOfTheThreeTexts) {
    const std::vector<TransportCase> cases{
        {httplib::Error::Connection, 1ms, false, "Cannot resolve destination host"},
        {httplib::Error::Connection, 1ms, true, "Failed to receive data"},     // refused
        {httplib::Error::Connection, 500ms, true, "Request timeout"},          // connect took the whole limit
        {httplib::Error::ConnectionTimeout, 500ms, true, "Request timeout"},
        {httplib::Error::Read, 500ms, true, "Request timeout"},                // silent server
        {httplib::Error::Read, 3ms, true, "Failed to receive data"},           // reset mid-answer
        {httplib::Error::Write, 500ms, true, "Request timeout"},
        {httplib::Error::Write, 3ms, true, "Failed to receive data"},
        {httplib::Error::SSLConnection, 3ms, true, "Failed to receive data"},
        {httplib::Error::SSLServerVerification, 3ms, true, "Failed to receive data"},
        {httplib::Error::SSLLoadingCerts, 3ms, true, "Failed to receive data"},
        {httplib::Error::Canceled, 3ms, true, "Failed to receive data"},
        {httplib::Error::Unknown, 3ms, true, "Failed to receive data"},
    };
    for (const auto& c : cases) {
        HttpTransportErrors::Attempt attempt;
        attempt.error = c.error;
        attempt.elapsed = c.elapsed;
        // The elapsed times in the table are set against this limit: a Read error at 500 ms has
        // reached it and is a timeout, while one at 3 ms isn't.
        attempt.timeout = 500ms;
        // A fixed answer in place of a name lookup keeps the table independent of the network.
        attempt.hostResolves = [&c] { return c.resolves; };
        const BackendError error = HttpTransportErrors::Classify(attempt);
        EXPECT_EQ(error.message, c.expected) << httplib::to_string(c.error) << " after " << c.elapsed.count() << " ms";
        EXPECT_TRUE(error.IsTransportFailure());
    }
}

// Covers an IPv4 and an IPv6 literal, which need no lookup by name.
TEST(HttpTransportErrorsTest, LiteralAddressesAlwaysResolve) {
    EXPECT_TRUE(HttpTransportErrors::HostResolves("127.0.0.1"));
    EXPECT_TRUE(HttpTransportErrors::HostResolves("::1"));
}

}  // namespace
}  // namespace propwash::platform
