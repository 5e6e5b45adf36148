#include <gtest/gtest.h>

#include <string>

#include "server/http/HttpApi.h"

namespace propwash::server {
namespace {

HttpApiOptions LoopbackOn(int port) {
    HttpApiOptions options;
    options.host = "127.0.0.1";
    options.port = port;
    options.threads = 1;
    return options;
}

// A second server on a port that is taken must fail to start: sharing the port would split the
// players between two databases.
TEST(HttpApiBind, APortInUseIsRefused) {
    HttpApi first(LoopbackOn(0));
    std::string error;
    ASSERT_TRUE(first.Bind(error)) << error;

    HttpApi second(LoopbackOn(first.Port()));
    EXPECT_FALSE(second.Bind(error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
}  // namespace propwash::server
