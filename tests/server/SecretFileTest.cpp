/*
 * Writes small files with different contents and permission bits and checks which ones
 * SecretFile::Read accepts, what secret it hands back, and that a refusal sets an error text
 * without quoting the content. A path that does not exist and a directory are tried last.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "server/cli/SecretFile.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

TEST(SecretFileTest, TakesOneLineOnlyFromAFileNobodyElseMayRead) {
    propwash::testing::TemporaryDirectory directory;
    struct Case {
        const char* content;
        mode_t mode;
        bool accepted;
        const char* secret;
    };
    // The last row spreads the same 20 characters as the accepted secret over two lines, so its
    // refusal cannot come from their number.
    const Case cases[] = {
        {"0123456789abcdef0123\n", 0600, true, "0123456789abcdef0123"},
        {"  0123456789abcdef0123 \r\n", 0400, true, "0123456789abcdef0123"},
        {"0123456789abcdef0123\n", 0640, false, ""},
        {"0123456789abcdef0123\n", 0604, false, ""},
        {"short-secret\n", 0600, false, ""},
        {"", 0600, false, ""},
        {"0123456789\nabcdef0123\n", 0600, false, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = directory.File("secret-" + std::to_string(index++));
        std::ofstream(path) << c.content;
        // The mode is set after the write because a 0400 file could not be opened for writing by
        // an ordinary user.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string secret;
        std::string error;
        EXPECT_EQ(SecretFile::Read(path, secret, error), c.accepted) << c.content << " " << c.mode;
        EXPECT_EQ(secret, c.secret);
        EXPECT_EQ(error.empty(), c.accepted);
        EXPECT_EQ(error.find("0123456789"), std::string::npos) << error;
    }
    std::string secret;
    std::string error;
    EXPECT_FALSE(SecretFile::Read(directory.File("missing"), secret, error));
    EXPECT_FALSE(SecretFile::Read(directory.Path().string(), secret, error));
}

}  // namespace
}  // namespace propwash::server
