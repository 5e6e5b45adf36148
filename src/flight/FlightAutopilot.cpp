#include "flight/FlightAutopilot.h"

#include <algorithm>
#include <cmath>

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

// Where the plane is after t seconds heading for target: first braking if it moves the other way,
// then gaining vertical speed by a tenth of its maximum per step up to the maximum. The overshoot
// of the final braking is left out: the plane is taken to stop on its target.
float HeightAt(const FlightAutopilot::PlaneState& plane, float target, float t) {
    const float gap = target - plane.y;
    if (gap == 0.0f) return target;
    const float direction = gap > 0.0f ? 1.0f : -1.0f;
    const float distance = std::fabs(gap);
    const float top = plane.maxVerticalSpeed;
    const float acceleration = std::max(0.1f * top / kStepSeconds, 1e-3f);
    float speed = plane.verticalSpeed * direction;  // along the way to the target
    float travelled = 0.0f;
    if (speed < 0.0f) {
        const float braking = -speed / acceleration;
        if (t <= braking) return plane.y + direction * (speed * t + 0.5f * acceleration * t * t);
        travelled = -speed * speed / (2.0f * acceleration);
        t -= braking;
        speed = 0.0f;
    }
    const float ramp = std::max(0.0f, (top - speed) / acceleration);
    if (t <= ramp) {
        travelled += speed * t + 0.5f * acceleration * t * t;
    } else {
        travelled += speed * ramp + 0.5f * acceleration * ramp * ramp + top * (t - ramp);
    }
    if (travelled >= distance) return target;
    return plane.y + direction * travelled;
}

// How far `y` lies outside the band [low, high] (0 inside).
float DistanceToSpan(float y, float a, float b) {
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    if (y < low) return low - y;
    if (y > high) return y - high;
    return 0.0f;
}

float CandidateCost(const FlightAutopilot::PlaneState& plane, const std::vector<FlightAutopilot::Threat>& threats,
                    float target) {
    float cost = std::fabs(target - plane.y) * 0.02f;
    for (const auto& threat : threats) {
        const float from = HeightAt(plane, target, threat.tEnter);
        const float to = HeightAt(plane, target, threat.tExit);
        const float clearance = DistanceToSpan(threat.y, from, to) - (plane.halfHeight + threat.halfHeight);
        // Sooner threats weigh more; a path that touches one costs far more than any berth gains.
        const float urgency = 1.0f / (threat.tEnter + 0.25f);
        if (clearance < kMargin) {
            cost += (kMargin - clearance + 1.0f) * 10.0f * urgency;
        } else {
            cost -= std::min(clearance, 1.5f) * 0.05f * urgency;
        }
    }
    return cost;
}

}  // namespace

float FlightAutopilot::ChooseTarget(const PlaneState& plane, const std::vector<Threat>& threats) {
    if (threats.empty()) return plane.y;  // a clear sky: stay
    float best = plane.y;
    float bestCost = CandidateCost(plane, threats, plane.y);
    for (int i = 0; i < kCandidates; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kCandidates - 1);
        const float target = PlayerMoving::kBottom + (PlayerMoving::kTop - PlayerMoving::kBottom) * t;
        const float cost = CandidateCost(plane, threats, target);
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
