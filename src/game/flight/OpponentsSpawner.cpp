/*
 * Runs the traffic as a chain that renews itself: CreatePlanesDeal draws a wait from the current
 * speed and score and starts a routine, whose SpawnPass creates opponents and calls
 * CreatePlanesDeal again. Template ids are drawn at random and drawn again while the exception
 * list holds them. Start puts the player's plane id into that list before the first wait is
 * scheduled. OpponentsRespawn adds opponents outside the chain and leaves its timing alone.
 */
#include "game/flight/OpponentsSpawner.h"

#include <algorithm>
#include <cmath>

#include "shared/Log.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "game/flight/GameManager.h"
#include "game/rules/FormatNumsHelper.h"

namespace propwash {
namespace {

constexpr float kScoreGrowth = 60000.0f;  // traffic doubles its pace at this score
constexpr float kPairSpeedLimit = 600.0f;  // km/h: above it opponents always come alone

}  // namespace

void OpponentsSpawner::Start() {
    gameManager = GetComponent<GameManager>();
    if (!gameManager) return;
    // A list that was set empty has no element 0 to overwrite, so one is added first.
    if (_exceptions.empty()) _exceptions.push_back(0);
    _exceptions[0] = gameManager->Model().idPlayerPlane;
    CreatePlanesDeal();
}

void OpponentsSpawner::CreatePlanesDeal() {
    if (!gameManager) return;
    _speed = FormatNumsHelper::FormatToSceneSpeed(gameManager->Model().currentSpeed);
    // At score 0 and a scene speed of 3 the wait lies between 3 and 4.5 seconds; at score 60000 it
    // is halved, 1.5 to 2.25.
    _intervalMin = 9.0f / ((1.0f + gameManager->Model().score / kScoreGrowth) * _speed);
    _intervalMax = 1.5f * _intervalMin;
    if (!std::isfinite(_intervalMax) || !(_intervalMin > 0.0f)) {
        // No speed, no traffic: the next opponent would come after an infinite wait.
        _spawnRoutine = {};
        return;
    }
    const float wait = platform::Random::Range(_intervalMin, _intervalMax);
    _spawnRoutine = StartRoutine(wait, [this](platform::Routine&) { SpawnPass(); });
}

void OpponentsSpawner::SpawnPass() {
    // The draw gives 0 to 19, so 18 and 19 ask for a pair.
    const bool pairDrawn = platform::Random::Range(0, 20) >= 18;
    const bool pair = pairDrawn && gameManager && gameManager->Model().currentSpeed <= kPairSpeedLimit;
    RandomId(pair ? 2 : 1);
    CreatePlanesDeal();
}

void OpponentsSpawner::RandomId(int number) {
    if (number <= 0) return;
    // With every id excluded, or no templates at all, the loop below would never finish.
    if (!AnyIdAllowed()) {
        Log::Warning("OpponentsSpawner: every opponent template is excluded; no opponent this pass");
        return;
    }
    const int count = static_cast<int>(_links.opponentTemplates.size());
    int created = 0;
    while (created < number) {
        const int id = platform::Random::Range(0, count);
        // A rejected draw is not counted, so the pass still creates the full number; two opponents
        // may share an id.
        if (IsException(id)) continue;
        SpawnOpponents(id);
        ++created;
    }
}

bool OpponentsSpawner::IsException(int id) const {
    return std::find(_exceptions.begin(), _exceptions.end(), id) != _exceptions.end();
}

bool OpponentsSpawner::AnyIdAllowed() const {
    for (int id = 0; id < static_cast<int>(_links.opponentTemplates.size()); ++id) {
        if (!IsException(id)) return true;
    }
    return false;
}

platform::GameObject* OpponentsSpawner::SpawnOpponents(int id) {
    if (id < 0 || id >= static_cast<int>(_links.opponentTemplates.size())) return nullptr;
    const float x = platform::Random::Range(kSpawnMinX, kSpawnMaxX);
    const float y = platform::Random::Range(-kBandTop, kBandTop);
    platform::GameObject* opponent = Instantiate(_links.opponentTemplates[static_cast<std::size_t>(id)],
                                                 platform::Vector3{x, y, 0.0f}, _links.parent.get());
    // Turned 180° about the vertical axis: it flies nose first to the left.
    opponent->transform().flipX = true;
    return opponent;
}

void OpponentsSpawner::OpponentsRespawn() {
    // Just the call that brings the counter to 2 creates opponents; later ones only count on.
    ++tryInt;
    if (tryInt == 2) RandomId(2);
}

void OpponentsSpawner::StopSpawn() { StopRoutine(_spawnRoutine); }

}  // namespace propwash
