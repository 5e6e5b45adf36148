/*
 * Keeps a second, masked copy of the flight's score and compares it with the live one each frame.
 * Guard writes the copy and its check word together, and GuardedCopy unmasks and verifies it. A
 * new score has to reach Accept before the next Update, or that frame counts an alarm.
 */
#include "game/flight/ScoreWatchdog.h"

#include <bit>
#include <cstdint>

#include "base/BitCast.h"
#include "game/flight/GameManager.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {
namespace {

// For bits 1 the turn gives 0x2000 and the inversion 0xFFFFDFFF.
std::uint32_t CheckOf(std::uint32_t bits) { return ~std::rotl(bits, 13); }

}  // namespace

void ScoreWatchdog::Awake() {
    if (GameManager* manager = GetComponent<GameManager>()) _flight = manager->View();
    // Any per-flight value will do; the game's random generator is left alone so that the traffic
    // drawn for a seed does not depend on the watchdog.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4);
    _mask = (address * 2654435761u) ^ static_cast<std::uint32_t>(GetInstanceID() * 40503u) ^ 0x5bd1e995u;
    Guard(_flight ? _flight.Score() : 0.0f);
}

void ScoreWatchdog::Accept(float score) { Guard(score); }

void ScoreWatchdog::Guard(float score) {
    const auto bits = platform::BitCast<std::uint32_t>(score);
    _maskedBits = bits ^ _mask;
    _check = CheckOf(bits);
}

bool ScoreWatchdog::GuardedCopy(float& score) const {
    const std::uint32_t bits = _maskedBits ^ _mask;
    if (CheckOf(bits) != _check) return false;
    score = platform::BitCast<float>(bits);
    return true;
}

void ScoreWatchdog::Update() {
    if (!_flight) return;
    const float live = _flight.Score();
    float guarded = 0.0f;
    const bool intact = GuardedCopy(guarded);
    // Bits are compared, not floats: a NaN score differs from itself and would raise an alarm
    // every frame.
    if (intact && platform::BitCast<std::uint32_t>(guarded) == platform::BitCast<std::uint32_t>(live)) return;
    ++_alarms;
    PlayerPrefsSafe::SetInt(keys::AntiCheatTriggers, PlayerPrefsSafe::GetInt(keys::AntiCheatTriggers) + 1);
    Guard(live);
}

}  // namespace propwash
