/*
 * Plays account deletion from the menu's settings against a test client that records backend calls
 * and can be told to fail. One test follows an email account through a missing, a wrong and a
 * right password; the other follows a guest, who needs none. Both go through login to the menu
 * first and end back in the login scene. Frames are run between steps so that panels, replies and
 * scene changes take effect before they are checked.
 */
#include "game/menu/AccountDeletion.h"

#include <gtest/gtest.h>

#include "game/account/AccountCredentials.h"
#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;
using platform::PlayerPrefs;

constexpr int kMenu = 1;
constexpr int kLogin = 0;
constexpr const char* kPanel = "Canvas/AccountDeletionPanel";
constexpr const char* kWindow = "Canvas/AccountDeletionPanel/Window";

// The component sits on the settings window, not on the deletion panel it opens, so the menu scene
// has to be loaded before this is called.
AccountDeletion& Deletion(AccountWorld& world) {
    return *world.At("Canvas/SettingsPanel/Window")->GetComponent<AccountDeletion>();
}

void OpenSettings(AccountWorld& world) {
    world.menu()->OnSettingsButtonCLick();
    world.Frames(2);
}

TEST(AccountDeletionTest, AnEmailAccountConfirmsWithItsPasswordAndTheDeviceStartsAsANewPlayer) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.RememberPlayer("pilot@example.com");
    world.OpenLogin();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    // A non-zero amount makes the later check for 0 mean something: it shows the store was wiped,
    // not that money was never set.
    PlayerPrefsSafe::SetFloat(keys::Money, 4321.0f);
    OpenSettings(world);
    ASSERT_TRUE(world.Shown("Canvas/SettingsPanel/Window/DeleteAccountButton"));
    Deletion(world).OnDeleteAccountButtonClicked();
    world.Frames(1);
    ASSERT_TRUE(world.Shown(kPanel));
    EXPECT_EQ(world.Text(std::string(kWindow) + "/Text"), AccountDeletion::kEmailAccountText);
    EXPECT_TRUE(world.Shown(std::string(kWindow) + "/PasswordInput"));

    Deletion(world).OnConfirmDeletionClicked();  // no password typed
    world.Frames(1);
    EXPECT_EQ(world.Text(std::string(kWindow) + "/ErrorText"), AccountDeletion::kPasswordMissingText);
    // An empty password is stopped on the device, before any request goes out.
    EXPECT_EQ(world.client->CallCount(BackendCall::DeleteAccount), 0);

    // Arranged for one call: the next attempt is refused with this message, and the one after it
    // goes through.
    world.client->FailNext(BackendCall::DeleteAccount, {"WrongPassword", "Неверный пароль"});
    world.Type(std::string(kWindow) + "/PasswordInput", "guess");
    Deletion(world).OnConfirmDeletionClicked();
    world.Frames(2);
    EXPECT_EQ(world.Text(std::string(kWindow) + "/ErrorText"), "Неверный пароль");
    EXPECT_EQ(world.SceneIndex(), kMenu);
    EXPECT_TRUE(world.manager().IsLogged()) << "a wrong password costs nothing";

    world.Type(std::string(kWindow) + "/PasswordInput", "secret");
    Deletion(world).OnConfirmDeletionClicked();
    world.Frames(4);
    // The refused attempt is recorded as well, so the last call is the one that carries the right
    // password.
    EXPECT_EQ(world.client->CallsOf(BackendCall::DeleteAccount).back().password, "secret");
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_EQ(world.Status(), "Аккаунт удалён. Можно начать заново.");
    EXPECT_FALSE(world.manager().IsLogged());
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 0.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey(keys::PlayerEmail.Name()));
    EXPECT_FALSE(world.manager().Credentials().HasStoredLogin());
    // Taken after the deletion has finished, so any periodic save or retry in the next 30 seconds
    // would raise the count.
    const int calls = static_cast<int>(world.client->Calls().size());
    world.Run(30.0);
    EXPECT_EQ(static_cast<int>(world.client->Calls().size()), calls) << "nothing goes out for the deleted account";
}

TEST(AccountDeletionTest, AGuestIsAskedForNoPasswordAndOfflineTheButtonIsHidden) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/GuestButton"));
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    OpenSettings(world);
    Deletion(world).OnDeleteAccountButtonClicked();
    world.Frames(1);
    EXPECT_EQ(world.Text(std::string(kWindow) + "/Text"), AccountDeletion::kGuestAccountText);
    EXPECT_FALSE(world.Shown(std::string(kWindow) + "/PasswordInput"));
    Deletion(world).OnCancelDeletionClicked();
    world.Frames(1);
    EXPECT_FALSE(world.Shown(kPanel));

    // The login state is switched while the settings stay open, so the button has to follow it
    // from frame to frame.
    world.manager().SetLogged(false);
    world.Frames(1);
    EXPECT_FALSE(world.Shown("Canvas/SettingsPanel/Window/DeleteAccountButton"));
    world.manager().SetLogged(true);
    world.Frames(1);
    Deletion(world).OnDeleteAccountButtonClicked();
    Deletion(world).OnConfirmDeletionClicked();
    world.Frames(4);
    // The first recorded call is the confirmed one, so the earlier cancel sent nothing that
    // carried a password. For a guest the empty password goes out, where an email account would be
    // stopped.
    EXPECT_EQ(world.client->CallsOf(BackendCall::DeleteAccount).at(0).password, "");
    EXPECT_EQ(world.SceneIndex(), kLogin);
}

}  // namespace
}  // namespace propwash::test
