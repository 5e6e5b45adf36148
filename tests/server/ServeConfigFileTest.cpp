/*
 * Checks how CommandLine::Parse merges a TOML config file with command line flags, without
 * starting a server. ConfigFile puts a text with a chosen mode on disk, ServeWith parses "serve
 * --config" on it, and the Parse struct carries the outcome, the parsed options and the error back
 * to the test. The cases run from a file that sets many options, through precedence and refusals,
 * to the database password and the admin commands that reuse the server's file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "server/cli/CommandLine.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using propwash::testing::TemporaryDirectory;

// A config file of that text and mode in a fresh folder.
class ConfigFile {
public:
    // The default mode 0600 is one that a file holding db-password may have, so tests about other
    // matters need not pass a mode.
    ConfigFile(const std::string& text, mode_t mode = 0600) : _path(_directory.File("propwash-server.toml")) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before chmod. Setting the mode explicitly also keeps the umask from changing the bits
        // under test.
        std::ofstream(_path) << text;
        ::chmod(_path.c_str(), mode);
    }
    const std::string& Path() const { return _path; }

private:
    // Must stay declared before _path: members are initialised in declaration order, and _path is
    // built by calling File() on this one.
    TemporaryDirectory _directory;
    std::string _path;
};

struct Parse {
    bool ok = false;
    CommandLine parsed;
    std::string error;
};

// Flags are appended after "--config FILE", so a test of the opposite order has to call
// CommandLine::Parse itself. A temporary ConfigFile passed here lives until the caller's full
// expression ends, which covers the whole parse.
Parse ServeWith(const ConfigFile& file, std::vector<std::string> flags = {}) {
    std::vector<std::string> arguments = {"serve", "--config", file.Path()};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    Parse result;
    result.ok = CommandLine::Parse(arguments, result.parsed, result.error);
    return result;
}

TEST(ServeConfigFileTest, EveryServeOptionIsAKeyOfTheFile) {
    const ConfigFile file(R"(
listen = "[::1]:0"
db = "postgresql://propwash@db.internal/propwash"
title-id = "B2C3D"
tls-cert = "c.pem"
tls-key = "k.pem"
clock-offset = -301.5
public-url = "https://game.example/"
cors-origin = "https://game.example"
threads = 64
io-threads = 2
max-connections = 30000
max-connections-per-address = 512
keep-alive-seconds = 90
body-memory-mib = 64
argon2-ops = 3
argon2-mem-kib = 65536
no-rate-limits = true
trusted-proxy = ["10.0.0.0/8", "2001:db8::/32"]
proxy-protocol = true
)");
    const Parse read = ServeWith(file);
    ASSERT_TRUE(read.ok) << read.error;
    const CommandLine& parsed = read.parsed;
    EXPECT_EQ(parsed.command, CommandLine::Command::Serve);
    // The brackets in "[::1]:0" only separate the IPv6 address from the port; the host is stored
    // without them.
    EXPECT_EQ(parsed.http.host, "::1");
    EXPECT_EQ(parsed.http.port, 0);
    EXPECT_EQ(parsed.databasePath, "postgresql://propwash@db.internal/propwash");
    EXPECT_EQ(parsed.titleId, "B2C3D");
    EXPECT_EQ(parsed.http.tlsCertificateFile, "c.pem");
    EXPECT_EQ(parsed.http.tlsPrivateKeyFile, "k.pem");
    EXPECT_DOUBLE_EQ(parsed.clockOffsetSeconds, -301.5);
    EXPECT_EQ(parsed.publicUrl, "https://game.example");
    EXPECT_EQ(parsed.http.corsOrigin, "https://game.example");
    EXPECT_EQ(parsed.http.threads, 64u);
    EXPECT_EQ(parsed.http.ioThreads, 2u);
    EXPECT_EQ(parsed.http.maxConnections, 30000u);
    EXPECT_EQ(parsed.http.maxConnectionsPerAddress, 512u);
    EXPECT_EQ(parsed.http.keepAliveTimeoutSeconds, 90);
    // The key counts MiB and the field counts bytes: 64 * 1024 * 1024 = 67108864.
    EXPECT_EQ(parsed.http.bodyMemoryBytes, 64u * 1024 * 1024);
    EXPECT_EQ(parsed.passwordHashCost.opsLimit, 3u);
    // This key counts KiB: 65536 * 1024 = 67108864 bytes, the same amount as 64 MiB.
    EXPECT_EQ(parsed.passwordHashCost.memLimitBytes, 64u * 1024 * 1024);
    // The key is negative and the field positive, so true in the file becomes false here.
    EXPECT_FALSE(parsed.rateLimits);
    EXPECT_EQ(parsed.http.trustedProxies, (std::vector<std::string>{"10.0.0.0/8", "2001:db8::/32"}));
    EXPECT_TRUE(parsed.http.proxyProtocol);
    // A PostgreSQL db without a db-password key is accepted, and the password stays empty.
    EXPECT_TRUE(parsed.databasePassword.empty());
}

TEST(ServeConfigFileTest, FlagsOverrideTheFileAndAFlagReplacesAWholeList) {
    const ConfigFile file(R"(
listen = "0.0.0.0:8080"
threads = 32
trusted-proxy = ["10.0.0.0/8", "192.0.2.0/24"]
no-rate-limits = false
)");
    // One --trusted-proxy flag discards both networks from the file instead of adding a third
    // entry. The file's threads = 32 has no matching flag here and survives.
    const Parse read = ServeWith(file, {"--listen", "127.0.0.1:9090", "--trusted-proxy", "203.0.113.5"});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.parsed.http.host, "127.0.0.1");
    EXPECT_EQ(read.parsed.http.port, 9090);
    EXPECT_EQ(read.parsed.http.threads, 32u);
    EXPECT_EQ(read.parsed.http.trustedProxies, std::vector<std::string>{"203.0.113.5"});
    EXPECT_TRUE(read.parsed.rateLimits);  // false leaves the switch off
    // A flag before --config overrides the file as well.
    CommandLine before;
    std::string error;
    // Precedence does not depend on position: --threads 8 beats the file's 32 although the file is
    // named later, while the port 8080 still comes from the file.
    ASSERT_TRUE(CommandLine::Parse({"serve", "--threads", "8", "--config", file.Path()}, before, error)) << error;
    EXPECT_EQ(before.http.threads, 8u);
    EXPECT_EQ(before.http.port, 8080);
}

TEST(ServeConfigFileTest, AFileThatIsNotAllSettingsIsRefusedNamingTheKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is a fragment to be found in the error, not the whole text. The rows cover
    // unknown keys, values of the wrong type, TOML's own errors, and a tls-cert that is valid
    // alone but lacks its tls-key.
    const Case cases[] = {
        {"listn = \"127.0.0.1:8080\"\n", "unknown key listn"},
        {"config = \"other.toml\"\n", "unknown key config"},
        {"verbose = true\n", "unknown key verbose"},
        {"threads = \"eight\"\n", "threads: --threads takes a count"},
        {"threads = true\n", "threads takes a value, not true or false"},
        {"no-rate-limits = \"yes\"\n", "no-rate-limits is a switch: true or false"},
        {"listen = 8080\n", "listen: --listen takes HOST:PORT"},
        {"trusted-proxy = [[\"10.0.0.0/8\"]]\n", "trusted-proxy lists values that are not strings or numbers"},
        {"[serve]\nthreads = 8\n", "serve is a table"},
        {"listen = 2026-12-25\n", "listen is a date or time"},
        {"threads = 8\nthreads = 9\n", ":2:"},  // TOML itself refuses a key given twice, with its line
        {"tls-cert = \"c.pem\"\n", "--tls-cert and --tls-key go together"},
    };
    for (const Case& c : cases) {
        const ConfigFile file(c.text);
        const Parse read = ServeWith(file);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_NE(read.error.find(c.message), std::string::npos) << c.text << " -> " << read.error;
    }
    Parse missing;
    missing.ok = CommandLine::Parse({"serve", "--config", "/nonexistent/propwash.toml"}, missing.parsed, missing.error);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot read config file /nonexistent/propwash.toml"), std::string::npos);
    // Here --config is the last argument and has no path after it.
    EXPECT_FALSE(CommandLine::Parse({"serve", "--config"}, missing.parsed, missing.error));
}

TEST(ServeConfigFileTest, ThePasswordComesOnlyFromAPrivateFileOfTheServersUser) {
    const std::string secret = "hunter22-secret";
    const std::string text = "db = \"postgresql://propwash@db.internal/propwash\"\ndb-password = \"" + secret + "\"\n";
    const Parse privateFile = ServeWith(ConfigFile(text, 0600));
    ASSERT_TRUE(privateFile.ok) << privateFile.error;
    EXPECT_EQ(privateFile.parsed.databasePassword, secret);
    EXPECT_TRUE(ServeWith(ConfigFile(text, 0400)).ok);

    // Each mode gives group or others some access: 0640 lets the group read, 0604 everybody else.
    // The refusal has to suggest the chmod that cures it and must not reveal the password.
    for (mode_t mode : {0640, 0604, 0644, 0660}) {
        const Parse refused = ServeWith(ConfigFile(text, mode));
        EXPECT_FALSE(refused.ok) << std::oct << mode;
        EXPECT_NE(refused.error.find("chmod 600"), std::string::npos) << refused.error;
        EXPECT_EQ(refused.error.find(secret), std::string::npos) << refused.error;
    }
    // Giving a file to another user takes root, so this part runs only then. The mode stays 0600,
    // which leaves the owner as the sole reason for the refusal.
    if (::geteuid() == 0) {
        const ConfigFile foreign(text, 0600);
        ASSERT_EQ(::chown(foreign.Path().c_str(), 65534, 65534), 0);
        const Parse refused = ServeWith(foreign);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find("belongs to another user"), std::string::npos) << refused.error;
    }

    // Never on the command line, never for SQLite, and a broken line holding it is not quoted.
    CommandLine parsed;
    std::string error;
    EXPECT_FALSE(CommandLine::Parse({"serve", "--db-password", secret}, parsed, error));
    EXPECT_NE(error.find("not taken on the command line"), std::string::npos) << error;
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
    const Parse sqlite = ServeWith(ConfigFile("db = \"propwash.db\"\ndb-password = \"" + secret + "\"\n"));
    EXPECT_FALSE(sqlite.ok);
    EXPECT_NE(sqlite.error.find("PostgreSQL --db only"), std::string::npos) << sqlite.error;
    // The closing quote is missing, so the TOML parser fails on the very line that holds the
    // password.
    const Parse broken = ServeWith(ConfigFile("db-password = \"" + secret + "\n"));
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.error.find(secret), std::string::npos) << broken.error;
}

TEST(ServeConfigFileTest, AdminCommandsTakeTheDatabaseAndItsPasswordFromTheServersFile) {
    // threads means nothing to an admin command, yet the parse must accept it, because operators
    // point these commands at the file the server itself uses.
    const std::string text =
        "db = \"postgresql://propwash@db.internal/propwash\"\ndb-password = \"hunter22\"\nthreads = 64\n";
    const ConfigFile file(text);
    CommandLine parsed;
    std::string error;
    // --config stands before the action "list" here and after it in the outbox call below; both
    // orders parse.
    ASSERT_TRUE(CommandLine::Parse({"history", "--config", file.Path(), "list", "0123456789abcdef"}, parsed, error))
        << error;
    EXPECT_EQ(parsed.command, CommandLine::Command::HistoryList);
    EXPECT_EQ(parsed.databasePath, "postgresql://propwash@db.internal/propwash");
    EXPECT_EQ(parsed.databasePassword, "hunter22");
    // As with serve, --db on the command line wins over the db key of the file.
    ASSERT_TRUE(CommandLine::Parse({"outbox", "list", "--config", file.Path(), "--db", "postgresql://other/propwash"},
                                   parsed, error))
        << error;
    EXPECT_EQ(parsed.databasePath, "postgresql://other/propwash");

    EXPECT_FALSE(CommandLine::Parse({"outbox", "--config", ConfigFile(text, 0644).Path(), "list"}, parsed, error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    // The same text is a valid file but gives an admin command no database to open, and no --db
    // flag fills the gap.
    EXPECT_FALSE(CommandLine::Parse({"outbox", "--config", ConfigFile("threads = 8\n").Path(), "list"}, parsed, error));
    EXPECT_NE(error.find("names no db"), std::string::npos) << error;
}

}  // namespace
}  // namespace propwash::server
