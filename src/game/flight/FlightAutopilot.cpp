#include "game/flight/FlightAutopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/BoxCollider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "game/flight/GameManager.h"
#include "game/flight/OpponentMoving.h"
#include "game/flight/Opponents.h"
#include "game/flight/PlayerMoving.h"

namespace propwash {
namespace {

constexpr int kCandidates = 18;        // heights tried across the band
constexpr float kMargin = 0.18f;       // engine units kept clear beyond touching
constexpr float kStepSeconds = 0.02f;

// An opponent as the pilot knows it, so that its components are looked up once in its life.
struct Tracked {
    platform::Ref<OpponentMoving> moving;
    platform::Vector2 half;
    const OpponentMoving* flying = nullptr;  // moving as read in this decision (the handle is read once)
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
    const std::size_t count = cache.tracked.size();
    std::size_t known = 0;
    const OpponentMoving* atKnown = count > 0 ? cache.tracked[0].moving.get() : nullptr;
    auto advance = [&] {
        ++known;
        atKnown = known < count ? cache.tracked[known].moving.get() : nullptr;
    };
    for (int i = 0; i < container.childCount(); ++i) {
        const platform::GameObject* child = container.GetChild(i);
        while (known < count && atKnown != nullptr && &atKnown->gameObject() != child) advance();
        while (known < count && atKnown == nullptr) advance();
        if (known < count && &atKnown->gameObject() == child) {
            Tracked& same = cache.tracked[known];
            same.flying = atKnown;
            cache.next.push_back(std::move(same));  // never read again: no copy
            advance();
            continue;
        }
        if (auto* moving = child->GetComponent<OpponentMoving>()) cache.next.push_back({moving, HalfSize(*child), moving});
    }
    std::swap(cache.tracked, cache.next);
}

// The way from the plane's height to a target: first braking if it moves the other way, then
// gaining vertical speed by a tenth of its maximum per step up to the maximum. The overshoot of the
// final braking is left out: the plane is taken to stop on its target.
// Every target on the same side of the plane is reached by the same motion, cut short where the
// target lies, so the motion is worked out once per side (Motion) and each target only finds where
// it stops on it (Waypoint::For).

// How far the plane has gone along its way after some time: while still braking, the (negative)
// distance covered so far, which no target cuts short; after that, the distance travelled.
struct Reach {
    float along;
    bool braking;
};

class Motion {
public:
    Motion(const FlightAutopilot::PlaneState& plane, float direction) {
        _top = plane.maxVerticalSpeed;
        _acceleration = std::max(0.1f * _top / kStepSeconds, 1e-3f);
        _speed = plane.verticalSpeed * direction;  // along the way
        if (_speed < 0.0f) {
            _braking = -_speed / _acceleration;
            _brakingTravel = -_speed * _speed / (2.0f * _acceleration);
        }
        const float rampFrom = std::max(_speed, 0.0f);
        _ramp = std::max(0.0f, (_top - rampFrom) / _acceleration);
        _rampTravel = rampFrom * _ramp + 0.5f * _acceleration * _ramp * _ramp;
        _rampFrom = rampFrom;
    }

    Reach At(float t) const {
        if (t < _braking) return {_speed * t + 0.5f * _acceleration * t * t, true};
        const float after = t - _braking;
        float travelled = _brakingTravel;
        if (after <= _ramp) {
            travelled += _rampFrom * after + 0.5f * _acceleration * after * after;
        } else {
            travelled += _rampTravel + _top * (after - _ramp);
        }
        return {travelled, false};
    }

private:
    float _top = 0.0f;
    float _acceleration = 1.0f;
    float _speed = 0.0f;
    float _braking = 0.0f;        // seconds spent stopping a motion the wrong way
    float _brakingTravel = 0.0f;  // engine units lost meanwhile (negative along the way)
    float _ramp = 0.0f;           // seconds to full vertical speed after that
    float _rampTravel = 0.0f;
    float _rampFrom = 0.0f;
};

// A height on one side's motion: where the plane is at that moment unless a target short of it
// stopped the plane first. While the plane is still braking no target is reached yet.
struct Waypoint {
    float height;
    float stopsTargetsWithin;  // a target no farther than this away has been reached

    Waypoint(const FlightAutopilot::PlaneState& plane, float direction, Reach reach)
        : height(plane.y + direction * reach.along),
          stopsTargetsWithin(reach.braking ? -std::numeric_limits<float>::infinity() : reach.along) {}

    float For(float target, float distance) const { return stopsTargetsWithin >= distance ? target : height; }
};

// A threat as every candidate sees it: where its crossing finds the plane on either side, and the
// parts of its cost that do not depend on the target.
struct ThreatView {
    Waypoint upEnter;
    Waypoint upExit;
    Waypoint downEnter;
    Waypoint downExit;
    float y;
    float touching;  // the two half heights: closer than this the planes touch
    float urgency;
};

// How far `y` lies outside the band between a and b (0 inside).
float DistanceToSpan(float y, float a, float b) {
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    const float below = low - y;
    const float above = y - high;
    return y < low ? below : (y > high ? above : 0.0f);
}

constexpr float kBerthWeight = 0.05f;
constexpr float kWidestBerth = 1.5f;  // engine units; a wider berth earns nothing more

float Urgency(const FlightAutopilot::Threat& threat) { return 1.0f / (threat.tEnter + 0.25f); }

// The threats as the candidates see them (one list, reused from decision to decision).
const std::vector<ThreatView>& ViewThreats(const FlightAutopilot::PlaneState& plane,
                                           const std::vector<FlightAutopilot::Threat>& threats) {
    static std::vector<ThreatView> views;
    views.clear();
    const Motion up(plane, 1.0f);
    const Motion down(plane, -1.0f);
    for (const FlightAutopilot::Threat& threat : threats) {
        views.push_back({{plane, 1.0f, up.At(threat.tEnter)},
                         {plane, 1.0f, up.At(threat.tExit)},
                         {plane, -1.0f, down.At(threat.tEnter)},
                         {plane, -1.0f, down.At(threat.tExit)},
                         threat.y,
                         plane.halfHeight + threat.halfHeight,
                         Urgency(threat)});
    }
    return views;
}

// Every height tried, side by side: kCandidates across the band from the bottom up, then staying
// where the plane is, and one spare lane so that the lanes come in fours. Each lane keeps what
// heading there costs so far; one pass over the threats prices all lanes (four at a time where
// the processor has SSE2, with the same arithmetic as the lane-by-lane loop). Heights below the
// plane come first, so that all but one group of four head to the same side.
constexpr int kStay = kCandidates;
constexpr int kLanes = kCandidates + 2;
static_assert(kLanes % 4 == 0);

// kCandidates heights across the band, from the bottom up (worked out once).
struct BandHeights {
    float heights[kCandidates];

    BandHeights() {
        for (int i = 0; i < kCandidates; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kCandidates - 1);
            heights[i] = PlayerMoving::kBottom + (PlayerMoving::kTop - PlayerMoving::kBottom) * t;
        }
    }
};

class Lanes {
public:
    explicit Lanes(const FlightAutopilot::PlaneState& plane) {
        static const BandHeights band;
        std::copy(std::begin(band.heights), std::end(band.heights), _target);
        _target[kStay] = plane.y;
        _target[kLanes - 1] = plane.y;  // the spare lane, never chosen
        for (int c = 0; c < kLanes; ++c) {
            const float gap = _target[c] - plane.y;
            _upMask[c] = gap >= 0.0f ? ~std::uint32_t{0} : 0;
            _distance[c] = std::fabs(gap);
            _cost[c] = _distance[c] * 0.02f;
        }
    }

    // Heading for a target costs its distance, then for each threat: a path that keeps less than
    // kMargin of clearance pays for it, more so the sooner the threat comes (far more than any berth
    // gains); a wider berth earns a little, up to kWidestBerth.
    void Price(const ThreatView& threat) {
#if defined(__SSE2__)
        PriceFourAtATime(threat);
#else
        PriceOneByOne(threat);
#endif
    }

    // The first cheapest lane's height: staying wins ties, then the lower heights.
    float Cheapest() const {
        int best = kStay;
        for (int c = 0; c < kCandidates; ++c) {
            if (_cost[c] < _cost[best]) best = c;
        }
        return _target[best];
    }

private:
    void PriceOneByOne(const ThreatView& threat) {
        for (int c = 0; c < kLanes; ++c) {
            const bool up = _upMask[c] != 0;
            const Waypoint& enter = up ? threat.upEnter : threat.downEnter;
            const Waypoint& exit = up ? threat.upExit : threat.downExit;
            const float from = enter.For(_target[c], _distance[c]);
            const float to = exit.For(_target[c], _distance[c]);
            const float clearance = DistanceToSpan(threat.y, from, to) - threat.touching;
            if (clearance < kMargin) {
                _cost[c] += (kMargin - clearance + 1.0f) * 10.0f * threat.urgency;
            } else {
                _cost[c] -= std::min(clearance, kWidestBerth) * kBerthWeight * threat.urgency;
            }
        }
    }

#if defined(__SSE2__)
    static constexpr int kAllUp = 0xF;

    static __m128 Select(__m128 mask, __m128 ifSet, __m128 ifClear) {
        return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
    }

    // Both sides' waypoints of one moment, spread over four lanes.
    struct Reaching {
        __m128 upHeight;
        __m128 upWithin;
        __m128 downHeight;
        __m128 downWithin;

        Reaching(const Waypoint& upward, const Waypoint& downward)
            : upHeight(_mm_set1_ps(upward.height)),
              upWithin(_mm_set1_ps(upward.stopsTargetsWithin)),
              downHeight(_mm_set1_ps(downward.height)),
              downWithin(_mm_set1_ps(downward.stopsTargetsWithin)) {}

        // Waypoint::For on the side each lane heads to; `sides` has a bit per lane heading up.
        __m128 At(int sides, __m128 up, __m128 target, __m128 distance) const {
            __m128 height = upHeight;
            __m128 within = upWithin;
            if (sides == 0) {
                height = downHeight;
                within = downWithin;
            } else if (sides != kAllUp) {
                height = Select(up, upHeight, downHeight);
                within = Select(up, upWithin, downWithin);
            }
            return Select(_mm_cmpge_ps(within, distance), target, height);
        }
    };

    // PriceOneByOne's operations lane by lane: _mm_min_ps(b, a) is std::min(a, b) and
    // _mm_max_ps(b, a) is std::max(a, b), also for equal values and zeros of either sign. The
    // threat's values are spread over registers first (the lanes' stores might otherwise be taken
    // to change them).
    void PriceFourAtATime(const ThreatView& threat) {
        const Reaching enter(threat.upEnter, threat.downEnter);
        const Reaching exit(threat.upExit, threat.downExit);
        const __m128 y = _mm_set1_ps(threat.y);
        const __m128 touching = _mm_set1_ps(threat.touching);
        const __m128 urgency = _mm_set1_ps(threat.urgency);
        const __m128 margin = _mm_set1_ps(kMargin);
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 ten = _mm_set1_ps(10.0f);
        const __m128 widest = _mm_set1_ps(kWidestBerth);
        const __m128 weight = _mm_set1_ps(kBerthWeight);
        for (int c = 0; c < kLanes; c += 4) {
            const __m128 target = _mm_load_ps(_target + c);
            const __m128 distance = _mm_load_ps(_distance + c);
            const __m128 up = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(_upMask + c)));
            const int sides = _mm_movemask_ps(up);
            const __m128 from = enter.At(sides, up, target, distance);
            const __m128 to = exit.At(sides, up, target, distance);
            const __m128 low = _mm_min_ps(to, from);
            const __m128 high = _mm_max_ps(to, from);
            const __m128 outside = Select(_mm_cmpgt_ps(y, high), _mm_sub_ps(y, high), _mm_setzero_ps());
            const __m128 span = Select(_mm_cmplt_ps(y, low), _mm_sub_ps(low, y), outside);
            const __m128 clearance = _mm_sub_ps(span, touching);
            const __m128 penalty = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(_mm_sub_ps(margin, clearance), one), ten), urgency);
            const __m128 gain = _mm_mul_ps(_mm_mul_ps(_mm_min_ps(widest, clearance), weight), urgency);
            const __m128 cost = _mm_load_ps(_cost + c);
            _mm_store_ps(_cost + c,
                         Select(_mm_cmplt_ps(clearance, margin), _mm_add_ps(cost, penalty), _mm_sub_ps(cost, gain)));
        }
    }
#endif

    alignas(16) float _target[kLanes];
    alignas(16) float _distance[kLanes];       // from the plane's height
    alignas(16) std::uint32_t _upMask[kLanes];  // all bits set: the target is at or above the plane
    alignas(16) float _cost[kLanes];
};

}  // namespace

float FlightAutopilot::ChooseTarget(const PlaneState& plane, const std::vector<Threat>& threats) {
    if (threats.empty()) return plane.y;  // a clear sky: stay
    Lanes lanes(plane);
    for (const ThreatView& threat : ViewThreats(plane, threats)) lanes.Price(threat);
    return lanes.Cheapest();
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
        const OpponentMoving* flying = tracked.flying;
        if (flying->IsDead()) continue;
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
