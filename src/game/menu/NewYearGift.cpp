/*
 * Stamps the current time each time the gift window is enabled and later compares that stamp by
 * date, so showing the window is itself what uses up the day.
 */
#include "game/menu/NewYearGift.h"

#include "base/Clock.h"
#include "base/DateTime.h"
#include "engine/GameObject.h"
#include "game/menu/Menu.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {

namespace {

bool SameDay(const DateTime& a, const DateTime& b) {
    return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

}  // namespace

bool NewYearGift::ShownOn(const DateTime& now) {
    if (!PlayerPrefsSafe::HasKey(keys::NewYearGiftShown)) return false;
    const std::optional<DateTime> shown = DateTime::TryParseText(PlayerPrefsSafe::GetDate(keys::NewYearGiftShown));
    // A stored text that does not parse counts as not shown.
    return shown && SameDay(*shown, now);
}

bool NewYearGift::ShownToday() { return ShownOn(platform::Clock::Now()); }

void NewYearGift::OnEnable() { PlayerPrefsSafe::SetDate(keys::NewYearGiftShown, platform::Clock::Now().ToText()); }

void NewYearGift::Close() {
    // A repeated close stops here, so the menu is told once per showing.
    if (!gameObject().activeSelf()) return;
    gameObject().SetActive(false);
    if (_links.menu) _links.menu->OnNewYearGiftClosed();
}

}  // namespace propwash
