#pragma once

namespace propwash {

// The flight's rules on plain numbers, without a scene: the plane as flown, its speed model, the
// score and the end's coins and level. GameManager owns one and shows it; the step functions below
// are the only code that changes it while flying. Speeds are km/h.
struct FlightModel {
    // The plane as the menu saved it, with the weather applied.
    int idPlayerPlane = 0;
    float startSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float controllAbility = 0.0f;  // greatest vertical speed, engine units per second
    float multiplier = 0.0f;
    float weight = 0.0f;
    float power = 0.0f;
    bool isReactive = false;
    bool isRainy = false;

    // The flight so far.
    float currentSpeed = 0.0f;
    float currentMinSpeed = 0.0f;  // below it a climb no longer costs speed
    float boost = 0.0f;
    bool isCompletedMaxSpeed = false;
    float score = 0.0f;
    float record = 0.0f;
    float money = 0.0f;
    float experience = 0.0f;  // metres, of the flown plane
    float bypassedPlanes = 0.0f;
    bool isTheEnd = false;
};

// What the end of a flight worked out.
struct FlightEnd {
    float distance = 0.0f;  // metres flown
    int levelBefore = 0;    // the plane's level before this flight's experience
    int level = 0;          // and with it
    float earned = 0.0f;    // coins, level bonus included
};

namespace flight {

inline constexpr float kRainFactor = 0.95f;      // rain costs 5 % of top speed, handling and boost
inline constexpr float kScoreGrowth = 60000.0f;  // the score at which a tick is worth twice as much

bool IsJet(int idPlayerPlane);
// The saved values are in: the speeds start at the start speed.
void Begin(FlightModel& model);
void MakeRainy(FlightModel& model);
// The boost at the current speed, as every frame recomputes it.
float Boost(const FlightModel& model);
// The boost the menu works the plane's level out with: at the start speed, in any weather.
float LevelBoost(const FlightModel& model);
int Level(const FlightModel& model, float experience);
// One boost routine tick: accelerate towards the top speed.
void BoostTick(FlightModel& model);
// One physics step of climbing (isUp) or sinking.
void ChangeSpeed(FlightModel& model, bool isUp);
// What the next score tick adds at this moment.
float ScoreGain(const FlightModel& model);
// One score routine tick; true when it raised the record.
bool ScoreTick(FlightModel& model);
float Coins(float score, int level);
// The crash: adds the distance to the experience and the coins to the money.
FlightEnd End(FlightModel& model, float distance);

}  // namespace flight
}  // namespace propwash
