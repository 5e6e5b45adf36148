/*
 * Fills the player tab: reads the saved career figures, turns them into finished strings and
 * writes them into the labels under the linked parent, pairing the two by index. Nothing is cached
 * between refreshes, so each one shows what is saved at that moment. Texts builds the whole array,
 * going to FavouritePlane, HangarsOpened and PilotRating for the figures that take a loop or a
 * formula. Without a linked parent a refresh writes nothing.
 */
#include "game/stats/PlayerStatistics.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/rules/FixedDecimal.h"
#include "shared/Log.h"
#include "engine/GameObject.h"
#include "game/hangars/ContainerLoot.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/StatisticsMath.h"
#include "ui/Label.h"

namespace propwash {
namespace {

float Stat(const ProtectedFloat& key) { return PlayerPrefsSafe::GetFloat(key); }
std::string Num(float value) { return FormatNumsHelper::FormatNum(value); }
std::string Time(float seconds) { return FormatNumsHelper::FormatTime(seconds); }

}  // namespace

void PlayerStatistics::Awake() { TakeLinks(); }

void PlayerStatistics::TakeLinks() {
    _containerLoot = GetComponent<ContainerLoot>();
    _hangarsStatistics = GetComponent<HangarsStatistics>();
}

void PlayerStatistics::UpdatePlayerStatistics() {
    // Looks the components up again when a refresh comes before Awake, or when Awake found no
    // ContainerLoot.
    if (!_containerLoot) TakeLinks();
    if (!_links.parent) return;
    const std::vector<platform::Label*> labels = _links.parent->GetComponentsInChildren<platform::Label>();
    if (labels.size() < kLabelCount) {
        Log::Warning("PlayerStatistics: the player tab has " + std::to_string(labels.size()) +
                               " labels, not " + std::to_string(kLabelCount));
    }
    const std::array<std::string, kLabelCount> texts = Texts();
    // Stops at the shorter of the two, so a tab with 15 labels still gets its first 15 texts.
    for (std::size_t i = 0; i < texts.size() && i < labels.size(); ++i) labels[i]->text = texts[i];
}

std::array<std::string, PlayerStatistics::kLabelCount> PlayerStatistics::Texts() const {
    const float games = Stat(keys::TotalGamesPlayer);
    const float score = Stat(keys::TotalScorePlayer);
    const float distance = Stat(keys::TotalDistancePlayer);
    const float time = Stat(keys::TotalTimePlayer);
    // Task and container money is added only to the total earned; the averages per flight and per
    // minute use this figure alone. 300 coins in 120 seconds of flight give 300 / 120 * 60 = 150 a
    // minute.
    const float money = Stat(keys::TotalMoneyPlayer);
    std::string favourite;
    const int favouriteId = FavouritePlane();
    // The id is bounded by the catalogue count in the links, not by the list of names, so it is
    // checked here; without a name the line ends after its caption.
    if (_containerLoot && favouriteId < static_cast<int>(_containerLoot->planesNames.size())) {
        favourite = _containerLoot->planesNames[static_cast<std::size_t>(favouriteId)];
    }
    // The order must match the labels' order in the scene: moving an entry here moves it on
    // screen.
    return {
        "Рекорд: " + Num(Stat(keys::Record)),
        "Лучшая дальность: " + Num(Stat(keys::TopDistancePlayer)) + " м",
        "Всего полётов: " + Num(games),
        "Всего очков: " + Num(score),
        "Пробег: " + Num(distance) + " м",
        "Времени в полётах: " + Time(time),
        "Заработано денег: " + Num(money + Stat(keys::TasksTotalMoney) + Stat(keys::ContainerTotalMoney)),
        "Очков в среднем: " + Num(StatisticsMath::Ratio(score, games)),
        "Дистанция в среднем: " + Num(StatisticsMath::Ratio(distance, games)) + " м",
        "Средняя конечная скорость: " + Num(StatisticsMath::Ratio(Stat(keys::TotalSpeedPlayer), games)) + " Км/ч",
        "Среднее время полёта: " + Time(StatisticsMath::Ratio(time, games)),
        "Монет в среднем: " + Num(StatisticsMath::Ratio(money, games)),
        "Монет за минуту: " + Num(StatisticsMath::Ratio(money, time) * 60.0f),
        "Любимый самолёт: " + favourite,
        "Открыто ангаров: " + Num(HangarsOpened()) + " шт.",
        "Обошёл самолётов: " + Num(Stat(keys::TotalBypassedPlanes)),
        "Рейтинг пилота: " + PilotRating(score, time),
        "Вылетов в непогоду: " + Num(Stat(keys::TotalRainyGames)),
    };
}

int PlayerStatistics::FavouritePlane() const {
    const int count = _links.planesNumber;
    int favourite = 0;
    float most = 0.0f;
    // planesNumber has to stay within keys::TotalTime, since it is the loop's only bound.
    for (int i = 0; i < count; ++i) {
        const float time = PlayerPrefsSafe::GetFloat(keys::TotalTime[i]);
        // The strict comparison keeps the earlier plane on a tie: times 0, 50, 50 give id 1.
        if (time > most) {
            most = time;
            favourite = i;
        }
    }
    return favourite;
}

std::string PlayerStatistics::PilotRating(float totalScore, float totalTime) {
    // 900 points in 60 seconds are 15 a second, a rating of 300. With no flight time Ratio gives
    // 0, and so does the rating.
    const float rating = StatisticsMath::Ratio(totalScore, totalTime) * 20.0f;
    // The "0" format: rounded to a whole number (halves away from zero), no grouping.
    return FixedDecimal::Format(rating, 0);
}

float PlayerStatistics::HangarsOpened() const {
    float opened = 0.0f;
    // Without a HangarsStatistics component there are no kinds to add up and the total is 0.
    const int kinds = _hangarsStatistics ? _hangarsStatistics->HangarKinds() : 0;
    for (int h = 0; h < kinds; ++h) opened += PlayerPrefsSafe::GetFloat(keys::TotalOpens[h]);
    return opened;
}

}  // namespace propwash
