#include "flight/FlightAutopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flight/GameManager.h"
#include "flight/OpponentMoving.h"
#include "flight/Opponents.h"
#include "flight/PlayerMoving.h"
#include "platform/BoxCollider2D.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Engine.h"

namespace propwash {
namespace {

constexpr int kCandidates = 18;        // heights tried across the band
constexpr float kMargin = 0.18f;       // engine units kept clear beyond touching
constexpr float kStepSeconds = 0.02f;

// An opponent as the pilot knows it, so that its components are looked up once in its life.
struct Tracked {
    platform::Ref<OpponentMoving> moving;
    platform::Vector2 half;
};

struct SceneCache {
    platform::Ref<GameManager> manager;
    platform::Ref<PlayerMoving> moving;
    platform::Ref<platform::GameObject> opponents;
    platform::Ref<Opponents> traffic;
    const platform::Scene* scene = nullptr;
    platform::Ref<platform::GameObject> playerPlane;
    platform::Vector2 playerHalf;
    std::vector<Tracked> tracked;  // in the container's child order
    std::vector<Tracked> next;
    std::vector<FlightAutopilot::Threat> threats;
    bool decided = false;
    bool decision = false;
};

bool Refresh(SceneCache& cache, platform::Scene& scene) {
    if (cache.scene == &scene && cache.manager && cache.moving && cache.opponents) return true;
    cache = {};
    platform::GameObject* manager = scene.Find("GameManager");
    platform::GameObject* holder = scene.Find("Player");
    platform::GameObject* opponents = scene.Find("Opponents");
    if (!manager || !holder || !opponents) return false;
    cache.manager = manager->GetComponent<GameManager>();
    cache.moving = holder->GetComponent<PlayerMoving>();
    cache.opponents = opponents;
    cache.traffic = opponents->GetComponent<Opponents>();
    cache.scene = &scene;
    return cache.manager && cache.moving;
}

platform::Vector2 HalfSize(const platform::GameObject& plane) {
    const auto* box = plane.GetComponent<platform::BoxCollider2D>();
    if (!box) return {0.7f, 0.2f};
    const platform::Vector2 scale = plane.transform().lossyScale();
    return {std::fabs(box->size.x * scale.x) * 0.5f, std::fabs(box->size.y * scale.y) * 0.5f};
}

// Brings the tracked list in line with the container's children. Children keep their order (new
// ones come last), so one walk matches them; a destroyed opponent's handle reads as gone.
void TrackOpponents(SceneCache& cache, const platform::GameObject& container) {
    cache.next.clear();
    std::size_t known = 0;
    for (int i = 0; i < container.childCount(); ++i) {
        const platform::GameObject* child = container.GetChild(i);
        while (known < cache.tracked.size() && cache.tracked[known].moving.get() != nullptr &&
               &cache.tracked[known].moving->gameObject() != child) {
            ++known;
        }
        while (known < cache.tracked.size() && cache.tracked[known].moving.get() == nullptr) ++known;
        if (known < cache.tracked.size() && &cache.tracked[known].moving->gameObject() == child) {
            cache.next.push_back(cache.tracked[known++]);
            continue;
        }
        if (auto* moving = child->GetComponent<OpponentMoving>()) cache.next.push_back({moving, HalfSize(*child)});
    }
    std::swap(cache.tracked, cache.next);
}

// The way from the plane's height to a target: first braking if it moves the other way, then
// gaining vertical speed by a tenth of its maximum per step up to the maximum. The overshoot of the
// final braking is left out: the plane is taken to stop on its target.
class Path {
public:
    Path(const FlightAutopilot::PlaneState& plane, float target) : _start(plane.y), _target(target) {
        const float gap = target - plane.y;
        _direction = gap >= 0.0f ? 1.0f : -1.0f;
        _distance = std::fabs(gap);
        _top = plane.maxVerticalSpeed;
        _acceleration = std::max(0.1f * _top / kStepSeconds, 1e-3f);
        _speed = plane.verticalSpeed * _direction;  // along the way to the target
        if (_speed < 0.0f) {
            _braking = -_speed / _acceleration;
            _brakingTravel = -_speed * _speed / (2.0f * _acceleration);
        }
        const float rampFrom = std::max(_speed, 0.0f);
        _ramp = std::max(0.0f, (_top - rampFrom) / _acceleration);
        _rampTravel = rampFrom * _ramp + 0.5f * _acceleration * _ramp * _ramp;
        _rampFrom = rampFrom;
    }

    // Height after t seconds.
    float At(float t) const {
        if (t < _braking) return _start + _direction * (_speed * t + 0.5f * _acceleration * t * t);
        const float after = t - _braking;
        float travelled = _brakingTravel;
        if (after <= _ramp) {
            travelled += _rampFrom * after + 0.5f * _acceleration * after * after;
        } else {
            travelled += _rampTravel + _top * (after - _ramp);
        }
        return travelled >= _distance ? _target : _start + _direction * travelled;
    }

private:
    float _start;
    float _target;
    float _direction = 1.0f;
    float _distance = 0.0f;
    float _top = 0.0f;
    float _acceleration = 1.0f;
    float _speed = 0.0f;
    float _braking = 0.0f;        // seconds spent stopping a motion the wrong way
    float _brakingTravel = 0.0f;  // engine units lost meanwhile (negative along the way)
    float _ramp = 0.0f;           // seconds to full vertical speed after that
    float _rampTravel = 0.0f;
    float _rampFrom = 0.0f;
};

// How far `y` lies outside the band between a and b (0 inside).
float DistanceToSpan(float y, float a, float b) {
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    if (y < low) return low - y;
    if (y > high) return y - high;
    return 0.0f;
}

constexpr float kBerthWeight = 0.05f;
constexpr float kWidestBerth = 1.5f;  // engine units; a wider berth earns nothing more

float Urgency(const FlightAutopilot::Threat& threat) { return 1.0f / (threat.tEnter + 0.25f); }

// What heading for target costs. `laterGains[i]` is the most the threats from i on could still take
// off the cost, so a candidate is given up (with a cost above `bound`) as soon as it cannot win;
// threats come soonest first, so the heaviest penalties are met first.
float CandidateCost(const FlightAutopilot::PlaneState& plane, const std::vector<FlightAutopilot::Threat>& threats,
                    const std::vector<float>& laterGains, float target, float bound) {
    const Path path(plane, target);
    float cost = std::fabs(target - plane.y) * 0.02f;
    for (std::size_t i = 0; i < threats.size(); ++i) {
        const auto& threat = threats[i];
        const float from = path.At(threat.tEnter);
        const float to = path.At(threat.tExit);
        const float clearance = DistanceToSpan(threat.y, from, to) - (plane.halfHeight + threat.halfHeight);
        // Sooner threats weigh more; a path that touches one costs far more than any berth gains.
        const float urgency = Urgency(threat);
        if (clearance < kMargin) {
            cost += (kMargin - clearance + 1.0f) * 10.0f * urgency;
            if (cost - laterGains[i + 1] > bound) return cost;
        } else {
            cost -= std::min(clearance, kWidestBerth) * kBerthWeight * urgency;
        }
    }
    return cost;
}

}  // namespace

float FlightAutopilot::ChooseTarget(const PlaneState& plane, const std::vector<Threat>& threats) {
    if (threats.empty()) return plane.y;  // a clear sky: stay
    static std::vector<float> laterGains;
    laterGains.assign(threats.size() + 1, 0.0f);
    for (std::size_t i = threats.size(); i-- > 0;) {
        laterGains[i] = laterGains[i + 1] + kWidestBerth * kBerthWeight * Urgency(threats[i]);
    }
    float best = plane.y;
    float bestCost = CandidateCost(plane, threats, laterGains, plane.y, std::numeric_limits<float>::max());
    for (int i = 0; i < kCandidates; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kCandidates - 1);
        const float target = PlayerMoving::kBottom + (PlayerMoving::kTop - PlayerMoving::kBottom) * t;
        const float cost = CandidateCost(plane, threats, laterGains, target, bestCost);
        if (cost < bestCost) {
            bestCost = cost;
            best = target;
        }
    }
    return best;
}

bool FlightAutopilot::Decide(const PlaneState& plane, const std::vector<Threat>& threats) {
    const float target = ChooseTarget(plane, threats);
    if (target >= PlayerMoving::kTop) return true;      // hold on at the top
    if (target <= PlayerMoving::kBottom) return false;  // rest at the bottom
    // Where the plane would stop if it began braking now: the vertical speed changes by a tenth
    // of its maximum per 0.02 s step.
    const float deceleration = std::max(0.1f * plane.maxVerticalSpeed / kStepSeconds, 1e-3f);
    const float stop = plane.y + plane.verticalSpeed * std::fabs(plane.verticalSpeed) / (2.0f * deceleration);
    return target > stop;
}

namespace {

// The decision for the sky the scene shows now.
bool DecideIn(SceneCache& cache) {
    using Threat = FlightAutopilot::Threat;
    using PlaneState = FlightAutopilot::PlaneState;
    constexpr float kHorizon = FlightAutopilot::kHorizon;
    const GameManager& manager = *cache.manager;
    if (manager.IsTheEnd()) return false;
    const PlayerMoving& moving = *cache.moving;
    const platform::GameObject& holder = moving.gameObject();
    if (holder.childCount() == 0) return false;
    if (cache.playerPlane.get() != holder.GetChild(0)) {
        cache.playerPlane = holder.GetChild(0);
        cache.playerHalf = HalfSize(*holder.GetChild(0));
    }
    const platform::Vector2 player = cache.playerHalf;

    const PlaneState plane{holder.transform().localPosition.y, moving.VerticalSpeed(), moving.MaxVerticalSpeed(),
                           player.y};
    const platform::GameObject& container = *cache.opponents;
    const float speed = cache.traffic ? std::max(cache.traffic->speed, 0.1f) : 0.1f;
    const platform::Vector3 origin = container.transform().localPosition;

    std::vector<Threat>& threats = cache.threats;
    threats.clear();
    TrackOpponents(cache, container);
    for (const Tracked& tracked : cache.tracked) {
        const OpponentMoving* flying = tracked.moving.get();
        if (!flying || flying->IsDead()) continue;
        const platform::GameObject& opponent = flying->gameObject();
        if (opponent.IsPendingDestroy()) continue;
        // The container stands unturned in this scene, so local places are world places.
        const platform::Vector3 at = opponent.transform().localPosition + origin;
        const float reach = player.x + tracked.half.x;
        const float tEnter = (at.x - PlayerMoving::kHolderX - reach) / speed;
        const float tExit = (at.x - PlayerMoving::kHolderX + reach) / speed;
        if (tExit < 0.0f || tEnter > kHorizon) continue;
        threats.push_back({at.y, tracked.half.y, std::max(tEnter, 0.0f), tExit});
    }
    std::sort(threats.begin(), threats.end(), [](const Threat& a, const Threat& b) { return a.tEnter < b.tEnter; });
    return FlightAutopilot::Decide(plane, threats);
}

}  // namespace

bool FlightAutopilot::ShouldClimb(platform::Scene& scene) {
    static SceneCache cache;
    if (!Refresh(cache, scene)) return false;
    // Planes move only in physics steps: after a frame that ran none the sky is as it was.
    const bool moved = platform::Engine::Current().physicsStepsLastFrame() > 0;
    if (cache.decided && !moved) return cache.decision;
    cache.decided = true;
    cache.decision = DecideIn(cache);
    return cache.decision;
}

}  // namespace propwash
