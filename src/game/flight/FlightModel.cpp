/*
 * Advances a FlightModel in place, with no scene access. Begin sets the speeds, BoostTick and
 * ChangeSpeed then move them by the boost stored in the model, and ScoreTick turns the current
 * speed into score. End closes the flight by turning distance into experience and score into
 * coins. The caller must refresh model.boost from Boost, since nothing here stores it.
 */
#include "game/flight/FlightModel.h"

#include "game/content/PlaneCatalogue.h"
#include "game/flight/FiniteNumber.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/rules/PlaneFormulas.h"

namespace propwash::flight {

bool IsJet(int idPlayerPlane) { return PlaneCatalogue::IsJetId(idPlayerPlane); }

void Begin(FlightModel& model) {
    model.currentSpeed = model.startSpeed;
    // The floor starts 5 % below the start speed: 200 gives 190.
    model.currentMinSpeed = model.startSpeed + model.startSpeed / -20.0f;
}

void MakeRainy(FlightModel& model) {
    model.isRainy = true;
    model.maxSpeed *= kRainFactor;
    model.controllAbility *= kRainFactor;
}

float Boost(const FlightModel& model) {
    float boost = PlaneFormulas::Boost(model.isReactive, model.power, model.weight, model.currentSpeed);
    if (model.isRainy) boost *= kRainFactor;
    return FiniteNumber::Clamp(boost);
}

float LevelBoost(const FlightModel& model) {
    return FiniteNumber::Clamp(PlaneFormulas::Boost(model.isReactive, model.power, model.weight, model.startSpeed));
}

int Level(const FlightModel& model, float experience) {
    return FormatNumsHelper::CheckLvl(experience, model.startSpeed, model.multiplier, LevelBoost(model));
}

void BoostTick(FlightModel& model) {
    if (model.currentSpeed < model.maxSpeed) {
        model.currentSpeed = FiniteNumber::Sum(model.currentSpeed, model.boost / 10.0f);
        // The floor rises an eighth as fast as the speed: a boost of 8 adds 0.8 and 0.1. Once top
        // speed has been reached it stays put, even if climbing slows the plane again.
        if (!model.isCompletedMaxSpeed) {
            model.currentMinSpeed = FiniteNumber::Sum(model.currentMinSpeed, model.boost / 80.0f);
        }
    } else {
        model.isCompletedMaxSpeed = true;
    }
}

void ChangeSpeed(FlightModel& model, bool isUp) {
    if (isUp) {
        if (model.currentSpeed > model.startSpeed && model.currentSpeed > model.currentMinSpeed) {
            model.currentSpeed -= model.boost / 9.5f;
        }
    } else if (model.currentSpeed < model.maxSpeed) {
        model.currentSpeed = FiniteNumber::Sum(model.currentSpeed, model.boost / 9.5f);
    }
}

float ScoreGain(const FlightModel& model) {
    return (1.0f + model.score / kScoreGrowth) * FormatNumsHelper::FormatToSceneSpeed(model.currentSpeed) *
           model.multiplier;
}

bool ScoreTick(FlightModel& model) {
    model.score = FiniteNumber::Sum(model.score, ScoreGain(model));
    if (model.score <= model.record) return false;
    model.record = model.score;
    return true;
}

// A score of 5000 at level 10 pays 100 coins plus 10 %, so 110.
float Coins(float score, int level) {
    return FiniteNumber::Clamp(score / 50.0f * static_cast<float>(level + 100) / 100.0f);
}

FlightEnd End(FlightModel& model, float distance) {
    model.isTheEnd = true;
    // The old level must be taken before the distance joins the experience; the coins below use
    // the new one.
    FlightEnd end{.distance = distance, .levelBefore = Level(model, model.experience)};
    model.experience = FiniteNumber::Sum(model.experience, distance);
    end.level = Level(model, model.experience);
    end.earned = Coins(model.score, end.level);
    model.money = FiniteNumber::Sum(model.money, end.earned);
    return end;
}

}  // namespace propwash::flight
