#pragma once

#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class GameManager;

// Schedules and creates the opponent traffic: one pass after a random wait that shrinks as the
// flight gets faster and the score higher, one opponent per pass (two in about one pass of ten at
// up to 600 km/h), from a random template that is not the player's plane or an excluded one.
// One spawn routine is alive at a time for the whole scene, also after the crash.
class OpponentsSpawner : public platform::Component {
public:
    int tryInt = 0;  // opponent-with-opponent contacts in this flight

    void Start() override;

    // Computes the spawn interval from the speed and score of this moment and starts the next pass.
    // An interval that is not a finite positive time (a flight speed of 0) starts no pass.
    void CreatePlanesDeal();
    // Creates `number` opponents of random allowed ids; gives up the pass when no id is allowed.
    void RandomId(int number);
    platform::GameObject* SpawnOpponents(int id);
    // A pair of opponents touched: the first pair of a flight is replaced by two new opponents.
    void OpponentsRespawn();
    void StopSpawn();

    // Scene data: plane ids never used as opponents; element 0 is replaced by the player's plane id
    // at start.
    void SetExceptions(std::vector<int> ids) { _exceptions = std::move(ids); }
    const std::vector<int>& Exceptions() const { return _exceptions; }

    float IntervalMin() const { return _intervalMin; }  // seconds, of the last scheduling
    float IntervalMax() const { return _intervalMax; }
    float SchedulingSpeed() const { return _speed; }     // engine units per second

    static constexpr float kSpawnMinX = 18.0f;
    static constexpr float kSpawnMaxX = 22.0f;
    static constexpr float kBandTop = 4.3f;

    struct Links {
        platform::Ref<platform::GameObject> parent;       // the opponents' container
        std::vector<platform::Prefab> opponentTemplates;  // one per plane id
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    bool AnyIdAllowed() const;
    bool IsException(int id) const;
    void SpawnPass();

    Links _links;
    std::vector<int> _exceptions{0};                   // element 0 becomes the player's plane id
    platform::Ref<GameManager> gameManager;
    float _speed = 0.0f;
    float _intervalMin = 0.0f;
    float _intervalMax = 0.0f;
    platform::RoutineHandle _spawnRoutine;
};

}  // namespace propwash
