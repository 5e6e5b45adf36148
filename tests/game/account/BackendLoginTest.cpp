/*
 * Plays the login screen from start to finish on the null renderer and checks which credential
 * each kind of player logs in with and what is left on the device afterwards. Preferences, stored
 * credentials and the fake backend's answers are arranged before OpenLogin, because its two frames
 * already start the automatic login. Later frames carry the answers back and change the scene. The
 * checks then compare the scene index, the texts on the canvas, the calls the fake recorded and
 * the contents of the preferences and the credential store.
 */
#include "game/account/BackendLogin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "game/account/AccountCredentials.h"
#include "game/account/PlayerFacingError.h"
#include "game/content/GameContent.h"
#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;
using platform::PlayerPrefs;

// Compared with AccountWorld::SceneIndex(), so both numbers must stay in step with the indices
// under which the scenes are registered.
constexpr int kMenu = 1;
constexpr int kLogin = 0;

// Unlike AccountWorld::Text, this has no fallback: the path must exist and carry a TextInput, or
// the null pointer is dereferenced. Use it only while the login scene is loaded.
std::string InputText(AccountWorld& world, std::string_view path) {
    return world.At(path)->GetComponent<platform::TextInput>()->text();
}

// No raw entry of the store holds the text (the password must live in the credential store only).
bool StoreHolds(const std::string& text) {
    // Returns true at the first key or string value that contains the text, so a test for absence
    // expects false. The match is by substring and on the raw stored form; values that are not
    // strings are skipped, since get_if yields null for them.
    for (const auto& entry : PlayerPrefs::Store().Entries()) {
        if (entry.key.find(text) != std::string::npos) return true;
        if (const auto* value = std::get_if<std::string>(&entry.value); value && value->find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(BackendLoginTest, TheRememberedEmailIsFilledInAndTheDeviceCredentialLogsIn) {
    AccountWorld world;
    const std::string credential = world.RememberPlayer("pilot@example.com");
    // FailAlways, set before the scene opens, refuses every attempt, so the player stays on the
    // login screen and its fields can be read. The refusal is about the server and not about the
    // credential, which is why the credential must survive.
    world.client->FailAlways(BackendCall::LoginWithDeviceCredential,
                             platform::BackendError{"ServiceUnavailable", "Сервер временно недоступен, попробуйте позже"});
    world.OpenLogin();
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/EmailInput"), "pilot@example.com");
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/PasswordInput"), "");
    // The at(0) also demands that the call was made at all: with no recorded call it throws and
    // the test fails.
    EXPECT_EQ(world.client->CallsOf(BackendCall::LoginWithDeviceCredential).at(0).deviceCredential, credential);
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithEmail), 0);
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), credential)
        << "a refusal that is not about the credential keeps it";
}

TEST(BackendLoginTest, ARevokedDeviceCredentialIsForgottenAndTheNextStartShowsTheLoginScreen) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.RememberPlayer("pilot@example.com");
    // Revoking has to follow RememberPlayer, which issues the credential. The device then still
    // holds a credential that the backend no longer accepts.
    world.client->RevokeDeviceCredentials();  // the password was reset on another device
    world.OpenLogin();
    world.Frames(4);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_EQ(world.Status(), "Вход на этом устройстве больше не действует, войдите снова");
    EXPECT_FALSE(world.credentials->Load(AccountCredentials::kDeviceCredential).has_value());
    // Loading the scene again in the same world plays the next start: preferences, credential
    // store and the fake's call list carry over. A second automatic login would therefore raise
    // the count below from 1 to 2.
    world.OpenLogin();
    world.Frames(4);
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithDeviceCredential), 1) << "nothing left to log in with";
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/EmailInput"), "pilot@example.com");
}

TEST(BackendLoginTest, AnOlderVersionsPasswordLogsInOnceAndIsExchangedForADeviceCredential) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    // Leaves an e-mail and a password but no device credential, so the automatic login has to go
    // through LoginWithEmail.
    world.RememberPlayerOfAnOlderVersion("pilot@example.com", "secret");
    world.OpenLogin();
    world.Frames(6);
    // Fatal on failure, because menu() returns null outside the menu scene and is dereferenced
    // further down.
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(world.client->CallsOf(BackendCall::LoginWithEmail).at(0).password, "secret");
    EXPECT_FALSE(world.credentials->Load(AccountCredentials::kLegacyPassword).has_value());
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), world.client->LastIssuedDeviceCredential());
    // With the online flag cleared, ChangeAccount reconnects. With the flag still set it would log
    // out and forget the device credential, and the second login could not happen.
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    world.Frames(8);
    EXPECT_EQ(world.SceneIndex(), kMenu);
    // Two logins in total, one of each kind: the password served the first, the credential
    // received in exchange served the second.
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithEmail), 1);
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithDeviceCredential), 1);
}

TEST(BackendLoginTest, AnOldCredentialsFileIsRewrittenWithoutThePasswordKeepingTheDeviceIdByteForByte) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    // Only the preferences are set here. The credential file is written by hand below, so that its
    // exact old bytes are known.
    PlayerPrefsSafe::SetString(keys::PlayerEmail, "pilot@example.com");
    PlayerPrefsSafe::SetString(keys::LastPlayerEmail, "pilot@example.com");
    // As an older version wrote it: "secret123" in hex, and the guest identifier of this device.
    const std::string idLine = "deviceUniqueIdentifier\t6139663063376531326234356436386130313233343536373839616263646566\n";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the login
        // scene reads the file. Binary mode keeps the line ends as written, and trunc drops
        // whatever the file held.
        std::ofstream old(world.credentials->FilePath(), std::ios::binary | std::ios::trunc);
        old << "playerPassword\t736563726574313233\n" << idLine;
    }
    world.OpenLogin();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(world.client->CallsOf(BackendCall::LoginWithEmail).at(0).password, "secret123");
    // Reads the file itself and not through CredentialStore::Load, so remains of the old password
    // line would show even if the store no longer reported them.
    std::ifstream in(world.credentials->FilePath(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("playerPassword"), std::string::npos);
    // The value is searched for apart from its name, so the password would also be found if it had
    // been kept under another name.
    EXPECT_EQ(content.find("736563726574313233"), std::string::npos);
    EXPECT_NE(content.find(idLine), std::string::npos) << content;
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), world.client->LastIssuedDeviceCredential());
    // Masking with perms::all leaves the nine read, write and execute bits. The comparison is
    // exact, so any access for group or others fails it, as does a missing owner bit.
    EXPECT_EQ(std::filesystem::status(world.credentials->FilePath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(BackendLoginTest, ShownErrorsAreRussianWhileTheRawTextIsStillClassified) {
    // One row holds the error the backend answers with, the status text the player must see, and
    // whether the error counts as an unusable network.
    struct Case {
        platform::BackendError error;
        std::string shown;
        bool networkUnusable;
    };
    // The Russian message passes through unchanged, while the others are replaced by the generic
    // or the network text. The last two rows show that the replacement must not reach the
    // classification: they still have to bring up the absence notice.
    const Case cases[] = {
        {{"InvalidCredentials", "Неверная почта или пароль"}, "Неверная почта или пароль", false},
        {platform::BackendError::NotLoggedIn(), std::string(PlayerFacingError::kGenericText), false},
        {{"APIRequestRateExceeded", "The client has exceeded the maximum API request rate and is being throttled"},
         std::string(PlayerFacingError::kGenericText), false},
        {platform::BackendError::RequestTimeout(), std::string(PlayerFacingError::kNetworkText), true},
        {platform::BackendError::CannotResolveHost(), std::string(PlayerFacingError::kNetworkText), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.message);
        // A new world for each row, so that preferences and a pending failure from one case do not
        // reach the next.
        AccountWorld world;
        AccountWorld::SkipChangelog();
        // Nothing is remembered in this world, so no automatic login uses up the failure; it waits
        // for the login started by the button.
        world.client->FailNext(BackendCall::LoginWithEmail, c.error);
        world.OpenLogin();
        world.Type("Canvas/LoginPanel/EmailInput", "pilot@example.com");
        world.Type("Canvas/LoginPanel/PasswordInput", "secret");
        ASSERT_TRUE(world.Press("Canvas/LoginPanel/LoginButton"));
        world.Frames(3);
        EXPECT_EQ(world.Status(), c.shown);
        // Never online on this device: a network failure shows the long-absence notice.
        EXPECT_EQ(world.Shown("Canvas/WarningPanel"), c.networkUnusable) << "classified by the raw text";
    }
}

TEST(BackendLoginTest, TheGuestButtonStoresNothingSoTheNextStartWaits) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    EXPECT_EQ(world.client->Calls().size(), 0u) << "nothing remembered: no automatic login";
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/GuestButton"));
    // Checked after the single frame that Press runs, while the login is still under way. The six
    // frames that follow lead to the menu.
    EXPECT_TRUE(world.Shown("Canvas/LoadingBg"));
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_FALSE(PlayerPrefs::HasKey(keys::PlayerEmail.Name()));
    EXPECT_FALSE(world.credentials->Load(AccountCredentials::kDeviceCredential).has_value())
        << "so no automatic login at the next start";
    // The button records the guest here but leaves PlayerEmail unset. This entry tells whose state
    // the device holds; alone it does not start an automatic login.
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "guest");
    EXPECT_EQ(world.client->CallsOf(BackendCall::LoginWithCustomId).at(0).createAccount, true);
    // Back at the login screen with the online flag cleared (as the connection watch leaves it).
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    world.Frames(4);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    // The count stays at 1 although the online flag was cleared, so what holds the login back is
    // that no account is remembered.
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithCustomId), 1);
}

TEST(BackendLoginTest, ATypedGuestIsRememberedAndLogsInByItself) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    // The name "guest" typed into the field takes the custom identifier route even through the
    // ordinary login button, so the password beside it is never sent by e-mail login.
    world.Type("Canvas/LoginPanel/EmailInput", "guest");
    world.Type("Canvas/LoginPanel/PasswordInput", "ignored");
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/LoginButton"));
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::PlayerEmail), "guest");
    // Load returns an optional, and an entry with empty text is not the same as no entry. The
    // guest button leaves no entry and the next start waits; the typed guest leaves an empty one
    // and logs in by itself.
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), "");
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithEmail), 0);
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    world.Frames(8);
    EXPECT_EQ(world.SceneIndex(), kMenu) << "an empty stored password still counts";
    // One login from the button and one automatic login after ChangeAccount.
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithCustomId), 2);
}

TEST(BackendLoginTest, AfterTheGuestButtonTheLocalSaveIsAnotherAccounts) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    PlayerPrefsSafe::SetString(keys::PlayerEmail, "pilot@example.com");
    world.OpenLogin();
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/GuestButton"));
    // Few frames on purpose: login() finds its object only while the login scene is active, and a
    // few frames later the menu replaces it.
    world.Frames(1);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "guest");
    // PlayerEmail still names the pilot while LastPlayerEmail has become "guest", so the local
    // save must not be taken for the account that is logging in.
    EXPECT_TRUE(world.login()->LoginInAnotherAccount());
}

TEST(BackendLoginTest, ThePasswordIsKeptNowhereAfterALoginOnlyTheDeviceCredential) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.Type("Canvas/LoginPanel/EmailInput", "pilot@example.com");
    // StoreHolds matches substrings, so the typed password must be a text that nothing else in the
    // preferences contains.
    world.Type("Canvas/LoginPanel/PasswordInput", "hunter2-secret");
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/LoginButton"));
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), world.client->LastIssuedDeviceCredential());
    EXPECT_FALSE(world.credentials->Load(AccountCredentials::kLegacyPassword).has_value());
    EXPECT_FALSE(StoreHolds("hunter2-secret"));
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "pilot@example.com");
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    // Only two frames, because the field has to be read before the automatic login with the stored
    // credential moves on to the menu.
    world.Frames(2);
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/PasswordInput"), "") << "the field is not kept filled";
}

TEST(BackendLoginTest, ALogOutForgetsTheDeviceAndTheNextStartWaitsWithTheEmailFilledIn) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    const std::string credential = world.RememberPlayer("pilot@example.com");
    world.OpenLogin();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    ASSERT_EQ(world.Text("Canvas/TopBar/AccountButton/Text"), "Сменить аккаунт");
    // While online, the same button logs out for good: it hands the credential to the backend to
    // be invalidated and erases the local copy. Only the e-mail stays for the next start.
    world.menu()->ChangeAccount();
    world.Frames(4);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    const auto logouts = world.client->CallsOf(BackendCall::Logout);
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].deviceCredential, credential);
    EXPECT_FALSE(world.client->IsDeviceCredentialValid(credential));
    EXPECT_FALSE(world.credentials->Load(AccountCredentials::kDeviceCredential).has_value());
    world.OpenLogin();
    world.Frames(4);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    // This one call is the first login of the test; the reopened screen added none.
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithDeviceCredential), 1);
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/EmailInput"), "pilot@example.com");
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/PasswordInput"), "");
}

TEST(BackendLoginTest, TheConnectionWatchAndConnectKeepTheDeviceCredential) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    const std::string credential = world.RememberPlayer("pilot@example.com");
    world.OpenLogin();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    world.manager().SetLogged(false);  // offline: the button reads «Подключиться»
    world.Frames(1);
    ASSERT_EQ(world.Text("Canvas/TopBar/AccountButton/Text"), "Подключиться");
    world.menu()->ChangeAccount();
    world.Frames(8);
    EXPECT_EQ(world.SceneIndex(), kMenu) << "logged in again with the credential";
    // The Logout call carries no credential here, so the backend ends the session without
    // invalidating anything. That is what lets the same credential log in again and remain stored.
    EXPECT_EQ(world.client->CallsOf(BackendCall::Logout).at(0).deviceCredential, "");
    EXPECT_TRUE(world.client->IsDeviceCredentialValid(credential));
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), credential);
}

TEST(BackendLoginTest, PasswordRecovery) {
    AccountWorld world;
    world.OpenLogin();
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/ResetPasswordButton"));
    EXPECT_TRUE(world.Shown("Canvas/ChangePasswordPanel"));
    EXPECT_FALSE(world.Shown("Canvas/LoginPanel"));
    // The recovery panel has an e-mail field of its own, separate from the one on the login panel.
    world.Type("Canvas/ChangePasswordPanel/Window/EmailInput", "pilot@example.com");
    ASSERT_TRUE(world.Press("Canvas/ChangePasswordPanel/Window/SendButton"));
    world.Frames(2);
    const auto calls = world.client->CallsOf(BackendCall::SendAccountRecoveryEmail);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].email, "pilot@example.com");
    EXPECT_EQ(calls[0].titleId, world.client->TitleId());
    // Once the answer arrives, the loading cover is gone and the login panel is back, so the
    // player can go on without reopening the scene.
    EXPECT_EQ(world.Status(), "Письмо отправлено на почту!");
    EXPECT_FALSE(world.Shown("Canvas/LoadingBg"));
    EXPECT_TRUE(world.Shown("Canvas/LoginPanel"));
}

TEST(BackendLoginTest, TheWarningButtons) {
    {
        // Each block ends its world before the next begins, because AccountWorld sets up shared
        // state: the clock, the preferences, the main thread queue and the scene services.
        SCOPED_TRACE("update");
        AccountWorld world;
        world.client->SetTitleData({{"Version", "25"}});
        world.RememberPlayer("pilot@example.com");
        world.OpenLogin();
        world.Frames(4);
        EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/WarningButton/Text"), "Обновить");
        ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
        // The world's UrlOpener starts no browser; it notes the last argument of the command.
        // Comparing the whole list also proves that the page was opened exactly once.
        EXPECT_EQ(world.opened, (std::vector<std::string>{propwash::testing::ShippedContent().links.StorePageUrl()}));
        EXPECT_TRUE(world.Shown("Canvas/WarningPanel"));
        EXPECT_EQ(world.SceneIndex(), kLogin);
    }
    {
        SCOPED_TRACE("maintenance");
        AccountWorld world;
        AccountWorld::SkipChangelog();
        world.client->SetTitleData({{"Version", "228666"}});
        world.RememberPlayer("pilot@example.com");
        world.OpenLogin();
        world.Frames(4);
        EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/WarningButton/Text"), "Ок");
        ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
        world.Frames(2);
        EXPECT_EQ(world.SceneIndex(), kMenu);
        // The login itself had succeeded before the notice appeared, so going on to the menu
        // offline has to end that session.
        EXPECT_FALSE(world.client->IsLoggedIn());
        EXPECT_EQ(world.Text("Canvas/TopBar/AccountButton/Text"), "Подключиться");
    }
    {
        SCOPED_TRACE("long absence");
        AccountWorld world;
        AccountWorld::SkipChangelog();
        world.RememberPlayer("pilot@example.com");
        // FailNext spoils only the first attempt. This device has no earlier login time, so a
        // network failure brings up the absence notice, and its button then retries with success.
        world.client->FailNext(BackendCall::LoginWithDeviceCredential, platform::BackendError::FailedToReceiveData());
        world.OpenLogin();
        world.Frames(2);
        EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/WarningButton/Text"), "Подключиться");
        ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
        world.Frames(6);
        EXPECT_EQ(world.SceneIndex(), kMenu);
        EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithDeviceCredential), 2) << "the retry uses the credential";
        EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithEmail), 0);
    }
}

}  // namespace
}  // namespace propwash::test
