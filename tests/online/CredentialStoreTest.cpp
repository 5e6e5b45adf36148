/*
 * Checks that secrets survive in a private file under a data directory, and that a device
 * identifier is made once and kept in that same store. Most tests save through one object and then
 * read through a fresh one or look at the file itself, so they show what reached the disk and not
 * what an object remembers. A LogCapture is held around calls whose log output is checked or
 * expected. The last test changes the process environment and puts it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryDirectory.h"

using propwash::testing::TemporaryDirectory;

using namespace propwash::platform;

namespace {

// The mask drops the file type bits, so the result compares directly with 0600 or 0700. If stat
// fails, the test fails and the zeroed struct gives 0.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(CredentialStore, KeepsSecretsAcrossInstancesInAFileOnlyTheUserCanRead) {
    TemporaryDirectory directory;
    std::filesystem::path data = directory.Path() / "data";  // made on first save
    {
        CredentialStore store(data);
        EXPECT_FALSE(store.Load("playerPassword"));
        // A tab and a newline written raw would break up the lines of the file. guestId is saved
        // after this value and must still load.
        ASSERT_TRUE(store.Save("playerPassword", "pa55\tword\nwith=odd\x01 bytes"));
        ASSERT_TRUE(store.Save("guestId", "abc"));
        ASSERT_TRUE(store.Save("playerPassword", "changed"));
    }
    // The first store is gone by now, so these values can only come from the file.
    CredentialStore reopened(data);
    EXPECT_EQ(reopened.Load("playerPassword"), "changed");
    EXPECT_EQ(reopened.Load("guestId"), "abc");
    EXPECT_EQ(ModeOf(reopened.FilePath()), 0600u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(reopened.FilePath(), data / "credentials");
    // No temporary files are left behind by the atomic replacement.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator()), 1);
}

TEST(CredentialStore, SecretsWithAnyBytesRoundTrip) {
    TemporaryDirectory directory;
    CredentialStore store(directory.Path());
    // The explicit length 10 keeps the zero byte and the text after it; without it the string
    // would end after "nul". The empty secret must load as a present but empty value, not as a
    // missing one.
    const std::vector<std::string> secrets = {"", "plain", "Пароль123", std::string("nul\0inside", 10),
                                              "line\nbreak\ttab", std::string(1000, 'x')};
    for (const std::string& secret : secrets) {
        ASSERT_TRUE(store.Save("secret", secret));
        EXPECT_EQ(CredentialStore(directory.Path()).Load("secret"), secret);
    }
    EXPECT_EQ(FileText(store.FilePath()).find("Пароль"), std::string::npos);  // not readable at a glance
}

// Erase also succeeds for a name that is not there, so true means that the name is absent
// afterwards, not that something was removed.
TEST(CredentialStore, EraseRemovesOneEntryAndTheFileWithTheLast) {
    TemporaryDirectory directory;
    CredentialStore store(directory.Path());
    ASSERT_TRUE(store.Save("a", "1"));
    ASSERT_TRUE(store.Save("b", "2"));
    EXPECT_TRUE(store.Erase("a"));
    EXPECT_FALSE(store.Load("a"));
    EXPECT_EQ(store.Load("b"), "2");
    EXPECT_TRUE(store.Erase("a"));  // already gone
    EXPECT_TRUE(store.Erase("b"));
    EXPECT_FALSE(std::filesystem::exists(store.FilePath()));
}

TEST(CredentialStore, RefusesNamesThatCouldBreakItsFileAndNeverLogsSecrets) {
    TemporaryDirectory directory;
    CredentialStore store(directory.Path());
    LogCapture log;
    // Tab and newline are the separators of the file, and the names with a slash could point
    // outside the directory if used as paths.
    for (const std::string& name : std::vector<std::string>{"", "../escape", "a\tb", "new\nline", "slash/name", std::string(65, 'n')}) {
        EXPECT_FALSE(store.Save(name, "TOPSECRET")) << name;
        EXPECT_FALSE(store.Load(name)) << name;
    }
    // One save must succeed, so that the log check covers a stored secret and not only refused
    // ones.
    EXPECT_TRUE(store.Save("ok.name-1_2", "TOPSECRET"));
    EXPECT_FALSE(log.AnyContains("TOPSECRET"));
    EXPECT_FALSE(std::filesystem::exists(directory.Path().parent_path() / "escape"));
}

TEST(CredentialStore, TightensAFileOthersCouldReadAndSkipsDamagedLines) {
    TemporaryDirectory directory;
    CredentialStore store(directory.Path());
    ASSERT_TRUE(store.Save("good", "kept"));
    {
        std::ofstream append(store.FilePath(), std::ios::app);
        append << "bad line without tab\nbad\tnot-hex\n";
    }
    ::chmod(store.FilePath().c_str(), 0644);
    // Capture starts after the save, so the lines found come from the load, which alone must put
    // the mode back from 0644 to 0600.
    LogCapture log;
    EXPECT_EQ(store.Load("good"), "kept");
    EXPECT_EQ(ModeOf(store.FilePath()), 0600u);
    EXPECT_FALSE(log.Lines().empty());
}

TEST(CredentialStore, DoesNotFollowASymbolicLink) {
    TemporaryDirectory directory;
    std::filesystem::path target = directory.Path() / "elsewhere";
    { std::ofstream(target) << "name\t6869\n"; }
    // The link takes the name of the store's own file, and its target holds a line in the store's
    // format, so the load must fail because of the link and not the content.
    std::filesystem::create_symlink(target, directory.Path() / "credentials");
    LogCapture log;
    CredentialStore store(directory.Path());
    EXPECT_FALSE(store.Load("name"));
}

TEST(DeviceInfo, MakesOneRandomIdentifierPerDataDirectoryAndKeepsIt) {
    TemporaryDirectory first;
    TemporaryDirectory second;
    // Each DeviceInfo here is a temporary, so an equal identifier on the next call must have been
    // read back from the directory.
    std::string id = DeviceInfo(first.Path()).UniqueIdentifier();
    EXPECT_TRUE(DeviceInfo::IsWellFormedIdentifier(id)) << id;
    EXPECT_EQ(DeviceInfo(first.Path()).UniqueIdentifier(), id);
    EXPECT_NE(DeviceInfo(second.Path()).UniqueIdentifier(), id);
    EXPECT_EQ(ModeOf(first.Path() / CredentialStore::kFileName), 0600u);
    EXPECT_EQ(CredentialStore(first.Path()).Load(DeviceInfo::kCredentialName), id);
}

TEST(DeviceInfo, ReplacesADamagedIdentifier) {
    TemporaryDirectory directory;
    CredentialStore(directory.Path()).Save(DeviceInfo::kCredentialName, "not an id");
    LogCapture log;
    std::string id = DeviceInfo(directory.Path()).UniqueIdentifier();
    EXPECT_TRUE(DeviceInfo::IsWellFormedIdentifier(id));
    // A second object gives the same identifier, so the replacement was saved over the damaged
    // one.
    EXPECT_EQ(DeviceInfo(directory.Path()).UniqueIdentifier(), id);
}

TEST(DeviceInfo, AnswersTheSameIdentifierWhenItCannotBeKept) {
    TemporaryDirectory directory;
    std::filesystem::path blocked = directory.Path() / "file";
    { std::ofstream(blocked) << "x"; }  // a file where the data directory should be
    LogCapture log;
    // One object is used throughout: nothing can be written under a plain file, so the equal
    // answers come from what the object remembers.
    DeviceInfo device(blocked);
    std::string id = device.UniqueIdentifier();
    EXPECT_TRUE(DeviceInfo::IsWellFormedIdentifier(id));
    EXPECT_EQ(device.UniqueIdentifier(), id);
    EXPECT_FALSE(log.Lines().empty());
}

// The environment belongs to the whole process, so both variables are saved first and restored at
// the end. The checks are EXPECT and not ASSERT, so a failure does not skip the restore. The
// optional tells an unset variable from an empty one.
TEST(DeviceInfo, DisplayPresenceFollowsTheEnvironment) {
    auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
    };
    auto display = saved("DISPLAY");
    auto wayland = saved("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(DeviceInfo::HasDisplay());
    ::setenv("DISPLAY", "", 1);
    // A variable that is set but empty counts as no display.
    EXPECT_FALSE(DeviceInfo::HasDisplay());
    ::setenv("DISPLAY", ":0", 1);
    EXPECT_TRUE(DeviceInfo::HasDisplay());
    ::unsetenv("DISPLAY");
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(DeviceInfo::HasDisplay());
    restore("DISPLAY", display);
    restore("WAYLAND_DISPLAY", wayland);
}
