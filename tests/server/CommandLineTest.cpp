/*
 * Checks how a list of command line words becomes a CommandLine value or a refusal with an error
 * text. The accepting tests go through one helper, which parses the words, reports a refusal as a
 * failure and hands back the result so its fields can be compared. The refusing test calls the
 * parser itself, because it needs the opposite answer and the error text too. Each parse fills a
 * new object, so the tests pass nothing to one another.
 */
#include <gtest/gtest.h>

#include "server/cli/CommandLine.h"

namespace propwash::server {
namespace {

// A refusal is recorded with its error text but does not stop the test, because EXPECT_TRUE
// carries on. The comparisons that follow then run on whatever the parser left in the object.
CommandLine Parsed(const std::vector<std::string>& arguments) {
    CommandLine parsed;
    std::string error;
    EXPECT_TRUE(CommandLine::Parse(arguments, parsed, error)) << error;
    return parsed;
}

TEST(CommandLineTest, ServeDefaultsToLoopbackAndReadsEveryOption) {
    // These expectations pin the defaults, so changing one in the parser means changing it here as
    // well. The memory default is compared in bytes: 19 * 1024 * 1024 is 19922944.
    CommandLine defaults = Parsed({"serve"});
    EXPECT_EQ(defaults.command, CommandLine::Command::Serve);
    EXPECT_EQ(defaults.http.host, "127.0.0.1");
    EXPECT_EQ(defaults.http.port, 8080);
    EXPECT_EQ(defaults.titleId, "7A1F3");
    EXPECT_EQ(defaults.passwordHashCost.memLimitBytes, 19u * 1024 * 1024);
    EXPECT_EQ(defaults.passwordHashCost.opsLimit, 2u);
    EXPECT_TRUE(defaults.rateLimits);

    // Where a default is checked above, the value here differs from it, so an option that was
    // accepted but not stored would fail. The brackets in "[::1]:0" keep the colons of the IPv6
    // address apart from the one before the port; they are gone from the parsed host.
    CommandLine full = Parsed({"serve", "--listen", "[::1]:0", "--db", "/tmp/x.db", "--title-id", "B2C3D",
                               "--tls-cert", "c.pem", "--tls-key", "k.pem", "--clock-offset", "-301.5",
                               "--public-url", "https://game.example/", "--threads", "64", "--argon2-ops", "3",
                               "--argon2-mem-kib", "65536", "--no-rate-limits", "--io-threads", "2",
                               "--max-connections", "30000", "--max-connections-per-address", "512",
                               "--keep-alive-seconds", "90", "--body-memory-mib", "256"});
    EXPECT_EQ(full.http.host, "::1");
    EXPECT_EQ(full.http.port, 0);
    EXPECT_EQ(full.databasePath, "/tmp/x.db");
    EXPECT_EQ(full.titleId, "B2C3D");
    EXPECT_EQ(full.http.tlsCertificateFile, "c.pem");
    EXPECT_EQ(full.http.tlsPrivateKeyFile, "k.pem");
    EXPECT_DOUBLE_EQ(full.clockOffsetSeconds, -301.5);
    // The slash at the end of the typed URL is dropped.
    EXPECT_EQ(full.publicUrl, "https://game.example");
    EXPECT_EQ(full.http.threads, 64u);
    EXPECT_EQ(full.http.ioThreads, 2u);
    EXPECT_EQ(full.http.maxConnections, 30000u);
    EXPECT_EQ(full.http.maxConnectionsPerAddress, 512u);
    EXPECT_EQ(full.http.keepAliveTimeoutSeconds, 90);
    // The option is given in MiB and kept in bytes: 256 becomes 268435456.
    EXPECT_EQ(full.http.bodyMemoryBytes, 256u * 1024 * 1024);
    EXPECT_EQ(full.passwordHashCost.opsLimit, 3u);
    // This option is in KiB, not MiB, and is also kept in bytes: 65536 * 1024 is 67108864, the
    // same as 64 MiB.
    EXPECT_EQ(full.passwordHashCost.memLimitBytes, 64u * 1024 * 1024);
    EXPECT_FALSE(full.rateLimits);
}

TEST(CommandLineTest, AdminCommands) {
    CommandLine set = Parsed({"title-data", "--db", "f.db", "set", "Version", "25"});
    EXPECT_EQ(set.command, CommandLine::Command::TitleDataSet);
    EXPECT_EQ(set.databasePath, "f.db");
    EXPECT_EQ(set.key, "Version");
    EXPECT_EQ(set.value, "25");
    // The database option may stand after the action as well as before it, as the two commands
    // here show.
    EXPECT_EQ(Parsed({"title-data", "list", "--db", "f.db"}).command, CommandLine::Command::TitleDataList);
    EXPECT_EQ(Parsed({"outbox", "--db", "f.db", "list"}).command, CommandLine::Command::OutboxList);
    CommandLine remove = Parsed({"outbox", "--db", "f.db", "delete", "17"});
    EXPECT_EQ(remove.command, CommandLine::Command::OutboxDelete);
    // The id is kept as a number; a word such as "first" in its place is refused in the last test.
    EXPECT_EQ(remove.outboxId, 17);
    CommandLine history = Parsed({"history", "--db", "postgresql://db.internal/propwash", "list", "0123456789abcdef"});
    EXPECT_EQ(history.command, CommandLine::Command::HistoryList);
    EXPECT_EQ(history.databasePath, "postgresql://db.internal/propwash");
    EXPECT_EQ(history.playerId, "0123456789abcdef");
}

// Help has to win over errors that would otherwise refuse the line. "--threads 0" is refused on
// its own, yet with "-h" after it the answer is help, and "--help" standing where "--listen"
// expects its value is not taken for an address.
TEST(CommandLineTest, HelpAnswersWhereverItStandsBeforeAnyValueIsChecked) {
    const std::vector<std::vector<std::string>> asked = {
        {"--help"}, {"-h"}, {"help"}, {"serve", "--help"}, {"serve", "--listen", "--help"},
        {"serve", "--threads", "0", "-h"}, {"title-data", "--help"}, {"title-data", "--db", "f.db", "set", "--help"},
        {"outbox", "list", "--help"},
    };
    for (const std::vector<std::string>& arguments : asked) {
        EXPECT_EQ(Parsed(arguments).command, CommandLine::Command::Help) << arguments.back();
    }
}

TEST(CommandLineTest, CorsOriginIsOnePageOrigin) {
    EXPECT_EQ(Parsed({"serve"}).http.corsOrigin, "");
    // The port is part of the origin and is kept as typed. Unlike the public URL, an origin with a
    // slash at the end is refused rather than trimmed.
    EXPECT_EQ(Parsed({"serve", "--cors-origin", "http://127.0.0.1:8080"}).http.corsOrigin, "http://127.0.0.1:8080");
    EXPECT_EQ(Parsed({"serve", "--cors-origin", "https://game.example"}).http.corsOrigin, "https://game.example");
}

TEST(CommandLineTest, TrustedProxiesRepeatAndTakeBothFamilies) {
    const CommandLine parsed = Parsed({"serve", "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "2001:db8::/32",
                                       "--trusted-proxy", "192.0.2.7", "--proxy-protocol"});
    EXPECT_EQ(parsed.http.trustedProxies, (std::vector<std::string>{"10.0.0.0/8", "2001:db8::/32", "192.0.2.7"}));
    EXPECT_TRUE(parsed.http.proxyProtocol);
    EXPECT_TRUE(Parsed({"serve"}).http.trustedProxies.empty());
    EXPECT_FALSE(Parsed({"serve"}).http.proxyProtocol);
    EXPECT_EQ(Parsed({"serve", "--metrics-token-file", "/etc/propwash/metrics-token"}).metricsTokenFile,
              "/etc/propwash/metrics-token");
    EXPECT_TRUE(Parsed({"serve", "--log-format", "json"}).jsonLog);
    EXPECT_FALSE(Parsed({"serve", "--log-format", "text"}).jsonLog);
    EXPECT_FALSE(Parsed({"serve"}).jsonLog);
}

// Each line must both fail to parse and leave an error text. Several use an option that is
// accepted elsewhere and break one rule: a missing value, a number out of range, or a missing
// partner, such as a certificate without its key or the proxy protocol without a trusted proxy.
TEST(CommandLineTest, RefusesWhatItCannotRun) {
    // The body memory sizes probe both ends. 0 is too small and 1048577 MiB is one above 1024 *
    // 1024. The last, 2^64 - 1, would wrap round when multiplied into bytes in 64 bits, so the
    // range has to be checked before the multiplication.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"fly"},
        {"serve", "--listen"},
        {"serve", "--listen", "127.0.0.1"},
        {"serve", "--listen", "127.0.0.1:70000"},
        {"serve", "--listen", ":8080"},
        {"serve", "--title-id", "7A1F"},
        {"serve", "--title-id", "7A1F3X"},
        {"serve", "--title-id", "7A-F3"},
        {"serve", "--tls-cert", "c.pem"},
        {"serve", "--clock-offset", "soon"},
        {"serve", "--threads", "0"},
        {"serve", "--max-connections", "0"},
        {"serve", "--argon2-mem-kib", "1"},
        {"serve", "--public-url", "ftp://x"},
        {"serve", "--cors-origin", "*"},
        {"serve", "--cors-origin", "https://game.example/"},
        {"serve", "--cors-origin", "https://game.example/play"},
        {"serve", "--cors-origin", "game.example"},
        {"serve", "--cors-origin", "https://"},
        {"serve", "--trusted-proxy", "10.0.0.0/33"},
        {"serve", "--trusted-proxy", "10.0.0.0/"},
        {"serve", "--trusted-proxy", "proxy.internal"},
        {"serve", "--trusted-proxy", "2001:db8::/129"},
        {"serve", "--proxy-protocol"},
        {"serve", "--log-format", "xml"},
        {"serve", "--body-memory-mib", "0"},
        {"serve", "--body-memory-mib", "1048577"},
        {"serve", "--body-memory-mib", "18446744073709551615"},
        {"serve", "--verbose"},
        {"title-data", "set", "Version", "25"},
        {"title-data", "--db", "f.db", "set", "Version"},
        {"title-data", "--db", "f.db", "get", "Version"},
        {"outbox", "--db", "f.db", "delete", "first"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        CommandLine parsed;
        std::string error;
        std::string joined;
        // Joined only to label a failure; the empty command line gives an empty label.
        for (const std::string& word : arguments) joined += word + " ";
        EXPECT_FALSE(CommandLine::Parse(arguments, parsed, error)) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}

}  // namespace
}  // namespace propwash::server
