/*
 * Checks how the command line parser treats the mail settings, without starting a server. The
 * first test runs a table of flag combinations through ParseError and looks for a piece of the
 * expected message; the second writes a config file and parses it under two file modes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "server/cli/CommandLine.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using propwash::testing::TemporaryDirectory;

// Folds both outcomes into one string, "ok" or the error text, so that a table row needs a single
// expected value.
std::string ParseError(std::vector<std::string> flags) {
    flags.insert(flags.begin(), "serve");
    CommandLine parsed;
    std::string error;
    return CommandLine::Parse(flags, parsed, error) ? "ok" : error;
}

TEST(SmtpOptionsTest, TheMailSettingsGoTogetherAndHoldNoHeaderOrLoginInTheWrongPlace) {
    const std::vector<std::string> url = {"--smtp-url", "smtps://smtp.example.net:465"};
    const std::vector<std::string> from = {"--smtp-from", "Propwash <noreply@game.example>"};
    // The first list is taken by value, so `url` and `from` stay unchanged for the other rows.
    // Calls nest: with(with(url, from), {"--smtp-retry-seconds", "0"}) gives six words, and
    // ParseError puts "serve" in front.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        std::vector<std::string> flags;
        std::string expected;  // "ok" or a part of the error
    };
    const std::vector<Case> cases = {
        {with(url, from), "ok"},
        {with(with(url, from), {"--smtp-reply-to", "support@game.example", "--smtp-retry-seconds", "5"}), "ok"},
        {url, "needs --smtp-from"},
        {from, "need --smtp-url"},
        {with(from, {"--smtp-url", "http://smtp.example.net"}), "--smtp-url takes"},
        {with(from, {"--smtp-url", "smtps://user:pw@smtp.example.net"}), "takes no login"},
        {with(url, {"--smtp-from", "noreply@game.example\r\nBcc: everyone@x.test"}), "--smtp-from takes an address"},
        {with(with(url, from), {"--smtp-reply-to", "nobody"}), "--smtp-reply-to takes an address"},
        {with(with(url, from), {"--smtp-user", "noreply"}), "go together"},
        {with(with(url, from), {"--smtp-password-file", "/etc/pw"}), "go together"},
        {with(with(url, from), {"--smtp-retry-seconds", "0"}), "--smtp-retry-seconds takes seconds"},
        {with(with(url, from), {"--smtp-password", "secret"}), "unknown option --smtp-password"},
    };
    for (const Case& c : cases) {
        const std::string error = ParseError(c.flags);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.flags.back() << ": " << error;
    }
}

TEST(SmtpOptionsTest, TheConfigFileMayHoldTheRelaysPasswordOnlyWhenPrivate) {
    TemporaryDirectory directory;
    const std::string path = directory.File("serve.toml");
    std::ofstream(path) << "smtp-url = \"smtp://smtp.example.net:587\"\n"
                           "smtp-from = \"noreply@game.example\"\n"
                           "smtp-user = \"noreply@game.example\"\n"
                           "smtp-password = \"relay-secret\"\n";
    CommandLine parsed;
    std::string error;
    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(CommandLine::Parse({"serve", "--config", path}, parsed, error));
    EXPECT_NE(error.find("holds smtp-password but others may read it"), std::string::npos) << error;
    // The refusal may name the setting but must not print its value.
    EXPECT_EQ(error.find("relay-secret"), std::string::npos);

    ::chmod(path.c_str(), 0600);
    // Cleared so that a failure of the next parse doesn't show the text left by the refused one.
    error.clear();
    ASSERT_TRUE(CommandLine::Parse({"serve", "--config", path}, parsed, error)) << error;
    EXPECT_EQ(parsed.smtp.url, "smtp://smtp.example.net:587");
    EXPECT_EQ(parsed.smtp.user, "noreply@game.example");
    // The password is accepted from a file only its owner can read, while the table above rejects
    // the same setting as a flag.
    EXPECT_EQ(parsed.smtp.password, "relay-secret");
    // The relay's password must not end up in the database's field.
    EXPECT_TRUE(parsed.databasePassword.empty());
    // Both a file and the config's password is one too many.
    EXPECT_FALSE(CommandLine::Parse({"serve", "--config", path, "--smtp-password-file", "/etc/pw"}, parsed, error));
    EXPECT_NE(error.find("once"), std::string::npos) << error;
}

}  // namespace
}  // namespace propwash::server
