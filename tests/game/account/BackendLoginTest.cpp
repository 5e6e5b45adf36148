/*
 * Drives the login screen in a simulated world and checks what reaches the preference store, the
 * credential store and the backend's record of calls. A test seeds stored accounts and backend
 * answers before OpenLogin, because opening the screen can start a login by itself. It then types
 * into fields, presses buttons by their scene path and advances frames, since answers and scene
 * changes show up only as frames run. The checks hold to one split: the address and the last
 * account used are preferences, while the password is a credential.
 */
#include "game/account/BackendLogin.h"

#include <gtest/gtest.h>

#include <variant>

#include "game/content/GameContent.h"
#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;
using platform::PlayerPrefs;

constexpr int kMenu = 1;
constexpr int kLogin = 0;

std::string InputText(AccountWorld& world, std::string_view path) {
    return world.At(path)->GetComponent<platform::TextInput>()->text();
}

// No raw entry of the store holds the text (the password must live in the credential store only).
bool StoreHolds(const std::string& text) {
    for (const auto& entry : PlayerPrefs::Store().Entries()) {
        if (entry.key.find(text) != std::string::npos) return true;
        // get_if gives null for an entry of another type, so numbers and the like are skipped; the
        // match is a plain substring search, which also catches the text inside a longer value.
        if (const auto* value = std::get_if<std::string>(&entry.value); value && value->find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The login is made to fail every time so that the screen stays open and its fields can be read.
// The recorded call shows that the automatic login sent the stored password too.
TEST(BackendLoginTest, FieldsAreFilledFromTheRememberedAccount) {
    AccountWorld world;
    world.RememberPlayer("pilot@example.com", "secret");
    world.client->FailAlways(BackendCall::LoginWithEmail, platform::BackendError{"InvalidCredentials", "Неверная почта или пароль"});
    world.OpenLogin();
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/EmailInput"), "pilot@example.com");
    EXPECT_EQ(InputText(world, "Canvas/LoginPanel/PasswordInput"), "secret");
    EXPECT_EQ(world.client->CallsOf(BackendCall::LoginWithEmail).at(0).password, "secret");
}

TEST(BackendLoginTest, TheGuestButtonStoresNothingSoTheNextStartWaits) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    EXPECT_EQ(world.client->Calls().size(), 0u) << "nothing remembered: no automatic login";
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/GuestButton"));
    EXPECT_TRUE(world.Shown("Canvas/LoadingBg"));
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_FALSE(PlayerPrefs::HasKey(keys::PlayerEmail.Name()));
    EXPECT_FALSE(world.credentials->Load(BackendManager::kPasswordCredential).has_value());
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "guest");
    EXPECT_EQ(world.client->CallsOf(BackendCall::LoginWithCustomId).at(0).createAccount, true);
    // Back at the login screen with the online flag cleared (as the connection watch leaves it).
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    world.Frames(4);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithCustomId), 1);
}

// Typing the guest name takes the custom-id route, not the e-mail one, and drops the typed
// password. Unlike the guest button it fills PlayerEmail, so the return to the login screen logs
// in a second time without a press.
TEST(BackendLoginTest, ATypedGuestIsRememberedAndLogsInByItself) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.Type("Canvas/LoginPanel/EmailInput", "guest");
    world.Type("Canvas/LoginPanel/PasswordInput", "ignored");
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/LoginButton"));
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::PlayerEmail), "guest");
    EXPECT_EQ(world.credentials->Load(BackendManager::kPasswordCredential), "");
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithEmail), 0);
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    world.Frames(8);
    EXPECT_EQ(world.SceneIndex(), kMenu) << "an empty stored password still counts";
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithCustomId), 2);
}

TEST(BackendLoginTest, AfterTheGuestButtonTheLocalSaveIsAnotherAccounts) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    // Only the address is seeded, no password. After the guest login the last account is the guest
    // while the seeded address is the pilot's, and LoginInAnotherAccount has to report that
    // difference.
    PlayerPrefsSafe::SetString(keys::PlayerEmail, "pilot@example.com");
    world.OpenLogin();
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/GuestButton"));
    world.Frames(1);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "guest");
    EXPECT_TRUE(world.login()->LoginInAnotherAccount());
}

TEST(BackendLoginTest, ThePasswordStaysOutOfThePreferenceStore) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.Type("Canvas/LoginPanel/EmailInput", "pilot@example.com");
    world.Type("Canvas/LoginPanel/PasswordInput", "hunter2-secret");
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/LoginButton"));
    world.Frames(6);
    EXPECT_EQ(world.credentials->Load(BackendManager::kPasswordCredential), "hunter2-secret");
    EXPECT_FALSE(StoreHolds("hunter2-secret"));
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "pilot@example.com");
}

TEST(BackendLoginTest, PasswordRecovery) {
    AccountWorld world;
    world.OpenLogin();
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/ResetPasswordButton"));
    EXPECT_TRUE(world.Shown("Canvas/ChangePasswordPanel"));
    EXPECT_FALSE(world.Shown("Canvas/LoginPanel"));
    world.Type("Canvas/ChangePasswordPanel/Window/EmailInput", "pilot@example.com");
    ASSERT_TRUE(world.Press("Canvas/ChangePasswordPanel/Window/SendButton"));
    world.Frames(2);
    // The request needs the client's own title id besides the typed address, and its answer has to
    // close the loading screen and bring back the login panel.
    const auto calls = world.client->CallsOf(BackendCall::SendAccountRecoveryEmail);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].email, "pilot@example.com");
    EXPECT_EQ(calls[0].titleId, world.client->TitleId());
    EXPECT_EQ(world.Status(), "Письмо отправлено на почту!");
    EXPECT_FALSE(world.Shown("Canvas/LoadingBg"));
    EXPECT_TRUE(world.Shown("Canvas/LoginPanel"));
}

TEST(BackendLoginTest, TheWarningButtons) {
    {
        SCOPED_TRACE("update");
        AccountWorld world;
        // Version 25 brings up the update warning. Its button only opens the store page: the panel
        // stays and the menu is not reached.
        world.client->SetTitleData({{"Version", "25"}});
        world.RememberPlayer("pilot@example.com", "secret");
        world.OpenLogin();
        world.Frames(4);
        EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/WarningButton/Text"), "Обновить");
        ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
        EXPECT_EQ(world.opened, (std::vector<std::string>{propwash::testing::ShippedContent().links.StorePageUrl()}));
        EXPECT_TRUE(world.Shown("Canvas/WarningPanel"));
        EXPECT_EQ(world.SceneIndex(), kLogin);
    }
    {
        SCOPED_TRACE("maintenance");
        AccountWorld world;
        AccountWorld::SkipChangelog();
        // Here the button lets the player into the menu offline: the client has no session there,
        // so the account button offers to connect.
        world.client->SetTitleData({{"Version", "228666"}});
        world.RememberPlayer("pilot@example.com", "secret");
        world.OpenLogin();
        world.Frames(4);
        EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/WarningButton/Text"), "Ок");
        ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
        world.Frames(2);
        EXPECT_EQ(world.SceneIndex(), kMenu);
        EXPECT_FALSE(world.client->IsLoggedIn());
        EXPECT_EQ(world.Text("Canvas/TopBar/AccountButton/Text"), "Подключиться");
    }
    {
        SCOPED_TRACE("long absence");
        AccountWorld world;
        AccountWorld::SkipChangelog();
        world.RememberPlayer("pilot@example.com", "secret");
        // Only the first login fails. With no last login time set, the failure is treated like a
        // long absence and the warning offers a retry.
        world.client->FailNext(BackendCall::LoginWithEmail, platform::BackendError::FailedToReceiveData());
        world.OpenLogin();
        world.Frames(2);
        EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/WarningButton/Text"), "Подключиться");
        // Removing the password between the two attempts makes a rewrite visible: the second login
        // goes through, yet the credential must still be absent afterwards.
        world.credentials->Erase(BackendManager::kPasswordCredential);
        ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
        world.Frames(6);
        EXPECT_EQ(world.SceneIndex(), kMenu);
        EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithEmail), 2);
        EXPECT_FALSE(world.credentials->Load(BackendManager::kPasswordCredential).has_value())
            << "the retry does not store the credentials again";
    }
}

}  // namespace
}  // namespace propwash::test
