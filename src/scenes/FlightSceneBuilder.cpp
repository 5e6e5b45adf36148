/*
 * Assembles the flight scene in code: camera, world objects, weather, interface and the links
 * between them. Build warms up pictures, then its steps create objects and note pointers to them
 * in a Parts value, which Wire finally turns into the Links the components take. The order
 * matters: the result panel's buttons hold the GameManager made by BuildWorld, and Wire needs what
 * the earlier steps stored. Planes, fire and background tiles are handed over as Prefab templates
 * instead of being created here. RegisterFlightScene ties Build to the scene's index.
 */
#include "scenes/FlightSceneBuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/SoundSource.h"
#include "base/ParallelJobs.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/account/BackendManager.h"
#include "game/art/Palette.h"
#include "game/art/PlanePainter.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/GameContent.h"
#include "game/content/PlaneCatalogue.h"
#include "game/flight/BackgroundMove.h"
#include "game/flight/CheckVolume.h"
#include "game/flight/FirstFlightHint.h"
#include "game/flight/FlightAutopilot.h"
#include "game/flight/GameManager.h"
#include "game/flight/LabelCaption.h"
#include "game/flight/OpponentCollision.h"
#include "game/flight/OpponentMoving.h"
#include "game/flight/Opponents.h"
#include "game/flight/OpponentsSpawner.h"
#include "game/flight/PlayerAngles.h"
#include "game/flight/PlayerCollision.h"
#include "game/flight/PlayerMoving.h"
#include "game/flight/PlayerSpawner.h"
#include "game/flight/RainEffect.h"
#include "game/flight/ScoreWatchdog.h"
#include "game/flight/SpawnBackgrounds.h"
#include "game/flight/StatisticsRecorder.h"
#include "game/flight/TasksRecorder.h"
#include "game/flight/TrialsRecorder.h"
#include "game/flight/UIManager.h"
#include "game/account/MenuBackend.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "host/Autopilot.h"
#include "render/SpriteRenderer.h"
#include "scenes/FlightSounds.h"
#include "scenes/WidgetKit.h"
#include "shared/Log.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"

namespace propwash {

using art::Palette;
using platform::Color;
using platform::GameObject;
using platform::Prefab;
using platform::Scene;
using platform::Vector2;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;

namespace {

// Drawing order of the world: scenery, traffic, the player, fire, then rain.
constexpr int kBackgroundOrder = -10;
constexpr int kCloudOrder = -9;
constexpr int kOpponentOrder = 0;
constexpr int kPlayerOrder = 1;
// The weather veil is drawn at kFireOrder + 1, so a new layer above the fire has to take that into
// account.
constexpr int kFireOrder = 2;

// The flight's button captions sit in the middle of the button picture.
constexpr W::CaptionPlace kMiddleCaption{8.0f, 0.0f};

// The plane's body for contacts: most of its length and the height of the fuselage and wings.
constexpr float kColliderLength = 0.85f;
constexpr float kColliderHeight = 0.26f;

// The position in this list is the index into Parts::planeStatsTexts and the GameManager's
// planeStatsTexts, so reordering captions here without reordering the values there would mislabel
// the figures.
const std::array<const char*, 6> kStatCaptions{"Уровень",       "Нач. скорость", "Макс. скорость",
                                               "Управляемость", "Ускорение",     "Множитель"};

// Where a point of the world shows on the canvas, in reference pixels from the canvas's centre
// (y up): the canvas is 1080 pixels tall whatever the screen's width.
Vector2 FromViewCentre(Vector2 world) {
    // The camera shows 2 * kViewHalfHeight units from top to bottom, and these fill the canvas's
    // reference height. The view's centre is at kViewCentreY, not at zero, so it is taken off y
    // before scaling; x needs no shift because the camera stands at x = 0.
    const float pixelsPerUnit = platform::Canvas::kReferenceHeight / (2.0f * FlightSceneBuilder::kViewHalfHeight);
    return {world.x * pixelsPerUnit, (world.y - FlightSceneBuilder::kViewCentreY) * pixelsPerUnit};
}

// A widget at the centre of its parent, offset by `position`.
GameObject& Centered(std::string name, GameObject& parent, Vector2 position, Vector2 size) {
    return W::Widget(std::move(name), parent, {0.5f, 0.5f}, position, size);
}

// Shared by the player and opponent templates, so that both kinds of plane get contact boxes of
// the same proportions. The body is kinematic: it is there for contacts, while scripts do the
// moving.
void AddPlaneBody(GameObject& root, const PlaneSpec& plane) {
    auto* body = root.AddComponent<platform::Rigidbody2D>();
    body->SetKinematic(true);
    auto* collider = root.AddComponent<platform::BoxCollider2D>();
    const float length = art::PlanePainter::LengthOf(plane);
    collider->size = {length * kColliderLength, length * kColliderHeight};
}

// The plane's flight picture, looked up in the sprite library once per template.
platform::SpritePtr PlanePicture(const PlaneSpec& plane, platform::SpritePtr& cached) {
    // The cache belongs to the calling template's closure, so the library is asked on the first
    // use only, and not while templates for the whole catalogue are being made.
    if (!cached) cached = art::SpriteLibrary::Plane(plane);
    return cached;
}

// The closure keeps its own copy of the plane, so it does not depend on the catalogue reference
// that Wire was given. It is mutable because the sprite cache inside it is filled when it first
// runs.
Prefab PlayerTemplate(const PlaneSpec& plane) {
    return Prefab("PlayerPlane", [plane, sprite = platform::SpritePtr()](GameObject& root) mutable {
        auto* picture = root.AddComponent<platform::SpriteRenderer>();
        picture->sprite = PlanePicture(plane, sprite);
        picture->sortingOrder = kPlayerOrder;
        AddPlaneBody(root, plane);
        root.AddComponent<PlayerAngles>();
        root.AddComponent<PlayerCollision>();
    });
}

// Built like the player's template, but drawn one layer lower and with the opponent's own moving
// and collision components.
Prefab OpponentTemplate(const PlaneSpec& plane) {
    return Prefab("Opponent", [plane, sprite = platform::SpritePtr()](GameObject& root) mutable {
        auto* picture = root.AddComponent<platform::SpriteRenderer>();
        // The spawner turns the object itself, so it takes the picture that faces right.
        picture->sprite = PlanePicture(plane, sprite);
        picture->sortingOrder = kOpponentOrder;
        AddPlaneBody(root, plane);
        root.AddComponent<OpponentMoving>();
        root.AddComponent<OpponentCollision>();
    });
}

Prefab FireTemplate() {
    return Prefab("Fire", [](GameObject& root) {
        // The particles are created in the scene of the root, as its children, so they follow the
        // root's position and turn.
        Scene& scene = root.scene();
        // The template is turned by ±140°, so its local +x points up and back: smoke trails there.
        struct Puff {
            const char* name;
            platform::Vector3 at;
            float scale;
            bool smoke;
        };
        // Offsets are in the turned local space: the flames stay within 0.22 of the origin, and
        // the smoke sits further along +x at 0.4 and 0.75, with the larger puff farther away. All
        // four share one sorting order.
        const Puff puffs[] = {{"Smoke", {0.75f, 0.05f, 0.0f}, 1.3f, true},
                              {"Smoke", {0.4f, -0.05f, 0.0f}, 0.9f, true},
                              {"Flame", {0.0f, 0.0f, 0.0f}, 0.9f, false},
                              {"Flame", {0.22f, 0.08f, 0.0f}, 0.6f, false}};
        for (const Puff& puff : puffs) {
            GameObject* particle = scene.CreateObject(puff.name, &root);
            particle->transform().localPosition = puff.at;
            particle->transform().localScale = {puff.scale, puff.scale};
            auto* picture = particle->AddComponent<platform::SpriteRenderer>();
            picture->sprite = puff.smoke ? art::SpriteLibrary::SmokeParticle() : art::SpriteLibrary::FireParticle();
            picture->sortingOrder = kFireOrder;
            picture->color = puff.smoke ? Palette::kSmoke : Color::White();
        }
    });
}

}  // namespace

// What Build creates, for the wiring step.
struct FlightSceneBuilder::Parts {
    // The pointers are null until the step that makes the object has run. Parts is a local of
    // Build, so anything that outlives Build, such as a button's action, must copy the pointer it
    // needs and not refer to this struct.
    GameManager* gameManager = nullptr;
    PlayerSpawner* playerSpawner = nullptr;
    OpponentsSpawner* opponentsSpawner = nullptr;
    SpawnBackgrounds* spawnBackgrounds = nullptr;
    TasksRecorder* tasksRecorder = nullptr;
    TrialsRecorder* trialsRecorder = nullptr;
    GameObject* playerHolder = nullptr;
    PlayerMoving* playerMoving = nullptr;
    GameObject* opponents = nullptr;
    Opponents* opponentsContainer = nullptr;
    std::vector<GameObject*> weather;
    platform::SoundSource* engineSound = nullptr;
    UIManager* uiManager = nullptr;
    GameObject* pauseButton = nullptr;
    GameObject* pausePanel = nullptr;
    GameObject* scoreTable = nullptr;
    platform::Label* scoresText = nullptr;
    platform::Label* recordText = nullptr;
    platform::Label* resultsText = nullptr;
    platform::Label* levelUpText = nullptr;
    platform::Label* planeNameText = nullptr;
    platform::Image* planeImage = nullptr;
    // Filled in the order of kStatCaptions, which has the same length of six.
    std::array<platform::Label*, 6> planeStatsTexts{};
    FirstFlightHint* firstFlightHint = nullptr;
    // Filled in two places: BuildFirstFlightHint sets the text, and Wire adds the GameManager
    // before handing the links over.
    FirstFlightHint::Links firstFlightHintLinks;
};

namespace {

// Paints (or reads from the file cache), side by side, the pictures of the flight's first frames:
// the scenery, the player's plane, the effects and the panels. Opponents follow as they appear.
void WarmUpPictures(const PlaneCatalogue& catalogue) {
    using art::SpriteLibrary;
    // The jobs drop the pictures they ask for. They are worth running only for pictures that the
    // flight asks the library for again.
    std::vector<std::function<void()>> jobs;
    jobs.emplace_back([] { SpriteLibrary::Background(); });  // the longest first
    const int selected = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    const std::vector<PlaneSpec>& planes = catalogue.Planes();
    // The saved id is used as a position in the list here, so it is checked against both ends
    // first. An id out of range merely goes without a warm-up.
    if (selected >= 0 && selected < static_cast<int>(planes.size())) {
        jobs.emplace_back([&planes, selected] { SpriteLibrary::Plane(planes[static_cast<std::size_t>(selected)]); });
    }
    // The loop variable is captured by value, since it has changed or gone by the time the job
    // runs; the button colours below are captured the same way.
    for (int cloud = 0; cloud < SpriteLibrary::kCloudVariants; ++cloud) jobs.emplace_back([cloud] { SpriteLibrary::Cloud(cloud); });
    jobs.emplace_back([] { SpriteLibrary::ResultPanel(); });
    for (art::ButtonColor colour : {art::ButtonColor::Blue, art::ButtonColor::Green, art::ButtonColor::Orange}) {
        jobs.emplace_back([colour] { SpriteLibrary::Button(colour); });
    }
    jobs.emplace_back([] { SpriteLibrary::FireParticle(); });
    jobs.emplace_back([] { SpriteLibrary::SmokeParticle(); });
    jobs.emplace_back([] { SpriteLibrary::RainStreak(); });
    platform::ParallelJobs::RunAll(jobs);
}

}  // namespace

// BuildWorld has to come before BuildInterface, whose result panel takes the GameManager from
// parts, and Wire has to come last. The warm-up goes ahead of them all because the panels already
// ask for their pictures while they are being built.
void FlightSceneBuilder::Build(Scene& scene, const PlaneCatalogue& catalogue) {
    WarmUpPictures(catalogue);
    Parts parts;
    BuildCamera(scene);
    BuildWorld(scene, parts);
    BuildWeather(scene, parts);
    BuildInterface(scene, parts);
    Wire(catalogue, parts);
}

void FlightSceneBuilder::BuildCamera(Scene& scene) {
    GameObject* camera = scene.CreateObject("Main Camera");
    // FromViewCentre relies on this position and on the half height below. Moving the camera by
    // other constants would shift the first-flight hint away from the plane.
    camera->transform().localPosition = {0.0f, kViewCentreY, 0.0f};
    auto* view = camera->AddComponent<platform::Camera>();
    view->orthographicSize = kViewHalfHeight;
    view->backgroundColor = Palette::kFlightSky;
}

void FlightSceneBuilder::BuildWorld(Scene& scene, Parts& parts) {
    // The controller first: its loading runs before the spawner needs the plane id.
    GameObject* manager = scene.CreateObject("GameManager");
    parts.gameManager = manager->AddComponent<GameManager>();
    parts.playerSpawner = manager->AddComponent<PlayerSpawner>();
    parts.opponentsSpawner = manager->AddComponent<OpponentsSpawner>();
    parts.spawnBackgrounds = manager->AddComponent<SpawnBackgrounds>();
    // This recorder and the ScoreWatchdog below are not kept in parts, as Wire gives them no
    // links.
    manager->AddComponent<StatisticsRecorder>();
    parts.tasksRecorder = manager->AddComponent<TasksRecorder>();
    parts.trialsRecorder = manager->AddComponent<TrialsRecorder>();
    manager->AddComponent<ScoreWatchdog>();

    parts.playerHolder = scene.CreateObject("Player");
    // The holder has no picture of its own: Wire passes it to the PlayerSpawner as the parent for
    // the plane. The first-flight hint is placed from the same kHolderX.
    parts.playerHolder->transform().localPosition = {PlayerMoving::kHolderX, 0.0f, 0.0f};
    parts.playerMoving = parts.playerHolder->AddComponent<PlayerMoving>();

    parts.opponents = scene.CreateObject("Opponents");
    // The object is kept beside its component because Wire needs both: the spawner takes the
    // object as a parent, and the container takes links.
    parts.opponentsContainer = parts.opponents->AddComponent<Opponents>();

    GameObject* sound = scene.CreateObject("EngineSound");
    parts.engineSound = sound->AddComponent<platform::SoundSource>();
    parts.engineSound->SetLoop(true);
    // The propeller is the starting clip; Wire gives the GameManager this source together with the
    // propeller, jet and rocket clips.
    parts.engineSound->SetClip(FlightSounds::Propeller());
    // Added here but configured only in Wire, which finds it through the engine sound, so the two
    // components must stay on one object.
    sound->AddComponent<CheckVolume>();
}

void FlightSceneBuilder::BuildWeather(Scene& scene, Parts& parts) {
    GameObject* weather = scene.CreateObject("Weather");
    struct Kind {
        const char* name;
        int drops;
        float alpha;
        Color gloom;
    };
    // The order is kept in parts.weather and from there in the GameManager's badWeatherObjects:
    // index 0 is the rain, index 1 the downpour.
    const Kind kinds[] = {{"Rain", 70, 0.55f, Palette::kRainVeil},
                          {"Downpour", 150, 0.75f, Palette::kDownpourVeil}};
    for (const Kind& kind : kinds) {
        GameObject* effect = scene.CreateObject(kind.name, weather);
        // A grey veil over the world, then the streaks over it.
        GameObject* veil = scene.CreateObject("Veil", effect);
        auto* veilPicture = veil->AddComponent<platform::SpriteRenderer>();
        // Twice the rain's half extents, so the veil covers the same area as the streaks are
        // given.
        veilPicture->size = {2.0f * RainEffect::kHalfWidth, 2.0f * RainEffect::kHalfHeight};
        veilPicture->color = kind.gloom;
        veilPicture->sortingOrder = kFireOrder + 1;
        auto* rain = effect->AddComponent<RainEffect>();
        rain->drops = kind.drops;
        rain->alpha = kind.alpha;
        // Both kinds start switched off, and nothing in the builder turns them on; that is left to
        // the GameManager, which gets them in its links.
        effect->SetActive(false);
        parts.weather.push_back(effect);
    }
}

// The player's plane flies at x = -5; the line starts just right of the plane and sits about a unit
// above its starting height. Clicks pass through.
void FlightSceneBuilder::BuildFirstFlightHint(GameObject& canvas, GameObject& keeper, Parts& parts) {
    // This point is the centre of the widget, not its left edge. With the holder at x = -5 it lies
    // at world x = -1.02, and the left-aligned text begins half of the 1100 pixels to the left of
    // that.
    const Vector2 centre = FromViewCentre({PlayerMoving::kHolderX + 3.98f, 1.02f});
    GameObject& line = W::Widget("FirstFlightHint", canvas, {0.5f, 0.5f}, centre, {1100.0f, 130.0f});
    platform::Label& text = W::AddLabel(line, "", 44.0f, Palette::kHudText, platform::TextAlign::Left);
    // The component goes on the UIManager's object, not on the line it controls, so it reaches the
    // label only through its links.
    parts.firstFlightHint = keeper.AddComponent<FirstFlightHint>();
    parts.firstFlightHintLinks.text = &text;
}

void FlightSceneBuilder::BuildInterface(Scene& scene, Parts& parts) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<platform::Canvas>();
    canvas->AddComponent<ScreenShapeLayout>();
    GameObject* manager = scene.CreateObject("UIManager");
    // Made before the HUD and the pause panel, because their buttons copy this pointer while they
    // are built. Built later, it would leave them with empty references and clicks that do
    // nothing.
    parts.uiManager = manager->AddComponent<UIManager>();
    BuildHud(*canvas, parts);
    BuildFirstFlightHint(*canvas, *manager, parts);
    BuildPausePanel(*canvas, parts);
    BuildResultPanel(*canvas, parts);
}

// One line across the whole top of the screen, above the flight band: the score and speed on the
// left, the record and then the pause button on the right.
void FlightSceneBuilder::BuildHud(GameObject& canvas, Parts& parts) {
    // Anchored to both top corners, so the strip stretches with the screen's width, and kHudHeight
    // is measured down from the top edge.
    GameObject& strip = W::Spanning("Hud", canvas, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -kHudHeight, 0.0f, 0.0f);
    GameObject& backing = W::Filling("Backing", strip);
    W::AddImage(backing, nullptr, Palette::kHudBacking, Clicks::PassThrough);
    GameObject& score = W::Widget("ScoreText", strip, {0.0f, 0.5f}, {24.0f, 0.0f}, {700.0f, 80.0f});
    parts.scoresText = &W::AddLabel(score, "", 56.0f, Palette::kHudText, platform::TextAlign::Left);
    constexpr float kPauseSide = 80.0f;
    // The record starts left of the pause button: a margin of 24, the button's 80 and a gap of 28
    // put its right edge 132 pixels from the screen's. The button below uses the same margin and
    // side, so the three must change together.
    constexpr float kRecordRight = 24.0f + kPauseSide + 28.0f;
    constexpr float kRecordWidth = 330.0f;
    GameObject& record =
        W::Widget("RecordText", strip, {1.0f, 0.5f}, {-kRecordRight, 0.0f}, {kRecordWidth, 56.0f});
    parts.recordText = &W::AddLabel(record, "", 38.0f, Palette::kRecord, platform::TextAlign::Left);
    // Placed left of the record's box with a gap of 2: 132 + 330 + 2 = 464 pixels from the right
    // edge.
    GameObject& caption =
        W::Widget("RecordCaption", strip, {1.0f, 0.5f}, {-(kRecordRight + kRecordWidth + 2.0f), 0.0f}, {170.0f, 56.0f});
    W::AddLabel(caption, "Рекорд:", 38.0f, Palette::kRecord, platform::TextAlign::Left);
    // The end of the flight empties the record label: its caption and the strip's backing go with it.
    strip.AddComponent<LabelCaption>()->Configure(caption, *parts.recordText);
    // A second LabelCaption on the same strip, since each one is configured with a single object
    // to go with the label.
    strip.AddComponent<LabelCaption>()->Configure(backing, *parts.recordText);

    // The button hangs on the canvas, not on the strip, so it has to be centred in the strip's
    // height by hand: half of the height left over is the distance from the top. A strip 100 tall
    // would put the 80 pixel button 10 down. It is also switched separately, through the
    // GameManager's pauseButton link.
    platform::Button& pause = W::AddButton(
        "PauseButton", canvas, {1.0f, 1.0f}, {-24.0f, -(kHudHeight - kPauseSide) / 2.0f}, {kPauseSide, kPauseSide},
        art::ButtonColor::Blue, "II", 44.0f, "OnPauseButtonClick",
        [ui = platform::Ref<UIManager>(parts.uiManager)] {
            if (ui) ui->OnPauseButtonClick();
        },
        {0.0f, 0.0f});
    parts.pauseButton = &pause.gameObject();
}

void FlightSceneBuilder::BuildPausePanel(GameObject& canvas, Parts& parts) {
    GameObject& panel = W::Filling("PausePanel", canvas);
    // The dimmed layer fills the canvas and catches clicks, so a click beside the window does not
    // reach the flight's controls below.
    W::AddImage(panel, nullptr, Palette::kFlightDim, Clicks::Catch);
    constexpr Vector2 kWindow{820.0f, 600.0f};
    GameObject& window = Centered("Window", panel, {0.0f, 0.0f}, kWindow);
    W::AddImage(window, art::SpriteLibrary::ResultPanel(), Color::White(), Clicks::Catch);
    GameObject& title = Centered("Title", window, {0.0f, W::HeaderCentre(kWindow.y)}, {700.0f, 84.0f});
    W::AddLabel(title, "Пауза", 64.0f, Palette::kTitle);

    // The reference is copied into both actions, as parts no longer exists when a button is
    // clicked. Each action tests it first, so a click without a UIManager does nothing.
    platform::Ref<UIManager> ui(parts.uiManager);
    W::AddButton(
        "ResumeButton", window, {0.5f, 0.5f}, {0.0f, 50.0f}, {460.0f, 120.0f}, art::ButtonColor::Green, "Продолжить",
        48.0f, "ClosePausePanel",
        [ui] {
            if (ui) ui->ClosePausePanel();
        },
        kMiddleCaption);
    W::AddButton(
        "MenuButton", window, {0.5f, 0.5f}, {0.0f, -120.0f}, {460.0f, 120.0f}, art::ButtonColor::Orange, "В меню",
        48.0f, "OnToMenuButtonClick",
        [ui] {
            if (ui) ui->OnToMenuButtonClick();
        },
        kMiddleCaption);
    // Hidden from the start; the UIManager gets the panel through its links.
    panel.SetActive(false);
    parts.pausePanel = &panel;
}

void FlightSceneBuilder::BuildResultPanel(GameObject& canvas, Parts& parts) {
    GameObject& table = W::Filling("ScoreTable", canvas);
    W::AddImage(table, nullptr, Palette::kFlightDim, Clicks::Catch);
    // 1400 wide so that the whole window shows on a 4:3 screen (a canvas 1440 wide).
    constexpr Vector2 kWindow{1400.0f, 940.0f};
    GameObject& window = Centered("Window", table, {0.0f, 0.0f}, kWindow);
    W::AddImage(window, art::SpriteLibrary::ResultPanel(), Color::White(), Clicks::Catch);

    GameObject& title = Centered("Title", window, {0.0f, W::HeaderCentre(kWindow.y)}, {1200.0f, 100.0f});
    W::AddLabel(title, "Полёт окончен", 72.0f, Palette::kTitle);

    // The window has two columns, centred at -340 and 340. This box runs from -640 to -40 and the
    // plane's side from about 40 to 640, which leaves a margin of 60 inside the window's 1400.
    GameObject& results = Centered("ResultsText", window, {-340.0f, 20.0f}, {600.0f, 560.0f});
    parts.resultsText = &W::AddLabel(results, "", 42.0f, Palette::kText, platform::TextAlign::Left);

    // Two lines for the longest names ("Мессершмитт Bf 109 G «Полярный»").
    GameObject& name = Centered("PlaneName", window, {340.0f, 256.0f}, {620.0f, 100.0f});
    parts.planeNameText = &W::AddLabel(name, "", 40.0f, Palette::kText);
    GameObject& picture = Centered("PlaneImage", window, {340.0f, 130.0f}, {440.0f, 150.0f});
    // No picture yet: the GameManager gets this image and the list of plane pictures in its links.
    parts.planeImage = &W::AddImage(picture, nullptr, Color::White(), Clicks::PassThrough);
    // Plane pictures need not have the 440 by 150 shape of the box, and would be stretched to it
    // without this.
    parts.planeImage->preserveAspect = true;

    for (std::size_t i = 0; i < kStatCaptions.size(); ++i) {
        // The step equals the row height, so rows touch without overlapping: the first is at 20,
        // the second at -34 and the sixth at -250. A seventh would be at -304, close to the
        // buttons at -360.
        const float y = 20.0f - 54.0f * static_cast<float>(i);
        GameObject& row = Centered("Stat", window, {340.0f, y}, {600.0f, 54.0f});
        GameObject& caption = W::Widget("Caption", row, {0.0f, 0.5f}, {0.0f, 0.0f}, {380.0f, 54.0f});
        W::AddLabel(caption, kStatCaptions[i], 36.0f, Palette::kText, platform::TextAlign::Left);
        GameObject& value = W::Widget("Value", row, {1.0f, 0.5f}, {0.0f, 0.0f}, {240.0f, 54.0f});
        parts.planeStatsTexts[i] = &W::AddLabel(value, "", 36.0f, Palette::kText, platform::TextAlign::Right);
    }

    // Under the flight's figures; only a flight that raised the plane's level shows it.
    GameObject& levelUp = Centered("LevelUpText", window, {-340.0f, -245.0f}, {600.0f, 50.0f});
    parts.levelUpText = &W::AddLabel(levelUp, "", 42.0f, Palette::kTitle, platform::TextAlign::Left);
    // Only the text is hidden here, apart from the table, so showing the table does not bring it
    // up by itself.
    levelUp.SetActive(false);

    // Taken from BuildWorld's part of parts. As in the pause panel, the actions hold copies and do
    // nothing when the reference is empty.
    platform::Ref<GameManager> manager(parts.gameManager);
    W::AddButton(
        "RestartButton", window, {0.5f, 0.5f}, {-250.0f, -360.0f}, {420.0f, 110.0f}, art::ButtonColor::Green, "Заново",
        50.0f, "Restart",
        [manager] {
            if (manager) manager->Restart();
        },
        kMiddleCaption);
    W::AddButton(
        "ToMenuButton", window, {0.5f, 0.5f}, {250.0f, -360.0f}, {420.0f, 110.0f}, art::ButtonColor::Orange, "В меню",
        50.0f, "ToMenu",
        [manager] {
            if (manager) manager->ToMenu();
        },
        kMiddleCaption);
    // Switched off once its contents are built; the GameManager receives it as scoreTable.
    table.SetActive(false);
    parts.scoreTable = &table;
}

Prefab FlightSceneBuilder::BackgroundTemplate() {
    // Each tile gets its own clouds; the counter varies them from tile to tile.
    auto tileCount = std::make_shared<int>(0);
    // The count is held by a shared pointer so that copies of this closure go on counting
    // together; a plain captured number would be counted separately in each copy. Every call of
    // BackgroundTemplate starts again from zero.
    return Prefab("Background", [tileCount](GameObject& root) {
        Scene& scene = root.scene();
        auto* picture = root.AddComponent<platform::SpriteRenderer>();
        picture->sprite = art::SpriteLibrary::Background();
        picture->sortingOrder = kBackgroundOrder;
        root.AddComponent<BackgroundMove>(kBackgroundSpeed);
        const int tile = (*tileCount)++;
        const Vector2 spots[] = {{-6.5f, 3.2f}, {-0.5f, 2.3f}, {5.8f, 3.7f}};
        for (int i = 0; i < 3; ++i) {
            GameObject* cloud = scene.CreateObject("Cloud", &root);
            // The three spots are the same on each tile but are dealt out starting one further on.
            // On tile 1 the first cloud takes spot 1, and the odd tile's shift of one unit moves
            // it from x = -0.5 to 0.5.
            const Vector2 spot = spots[(i + tile) % 3];
            cloud->transform().localPosition = {spot.x + static_cast<float>(tile % 2), spot.y, 0.0f};
            auto* cloudPicture = cloud->AddComponent<platform::SpriteRenderer>();
            cloudPicture->sprite = art::SpriteLibrary::Cloud((i + tile) % art::SpriteLibrary::kCloudVariants);
            cloudPicture->sortingOrder = kCloudOrder;
        }
    });
}

// Runs once all objects exist, since links point across the steps: the world's GameManager needs
// labels from the interface, and the interface's UIManager needs the GameManager.
void FlightSceneBuilder::Wire(const PlaneCatalogue& catalogue, Parts& parts) {
    GameManager::Links manager;
    manager.scoreTable = parts.scoreTable;
    manager.pauseButton = parts.pauseButton;
    for (GameObject* effect : parts.weather) manager.badWeatherObjects.emplace_back(effect);
    manager.audio = parts.engineSound;
    // The order is propeller, jet, rocket; code that picks a clip by index depends on it.
    manager.sounds = {FlightSounds::Propeller(), FlightSounds::Jet(), FlightSounds::Rocket()};
    manager.fireTemplate = FireTemplate();
    for (std::size_t i = 0; i < parts.planeStatsTexts.size(); ++i)
        manager.planeStatsTexts[i] = parts.planeStatsTexts[i];
    manager.planeNameText = parts.planeNameText;
    manager.planeImage = parts.planeImage;
    manager.scoresText = parts.scoresText;
    manager.recordText = parts.recordText;
    manager.resultsText = parts.resultsText;
    manager.levelUpText = parts.levelUpText;
    // The backend is looked up when a result is saved, not now, so it need not exist while the
    // scene is built. Without the tagged object or its BackendManager, the call does nothing.
    manager.resultSaved = [] {
        GameObject* object = GameObject::FindWithTag(MenuBackend::kTag);
        if (auto* backend = object ? object->GetComponent<BackendManager>() : nullptr) backend->SaveFlightResult();
    };

    PlayerSpawner::Links player;
    player.playerParent = parts.playerHolder;
    OpponentsSpawner::Links opponents;
    opponents.parent = parts.opponents;
    // Starts from the spawner's own exceptions, because SetExceptions below is given the whole
    // list; starting empty would leave those out.
    std::vector<int> excluded = parts.opponentsSpawner->Exceptions();
    // One pass fills four lists, so the same index means the same plane in names, pictures, player
    // templates and opponent templates. Skipping a plane in just one of them would shift the rest,
    // which is why winter planes still get an opponent template and are kept out by id.
    for (const PlaneSpec& plane : catalogue.Planes()) {
        manager.planesNames.push_back(plane.name);
        // Stored as a function with its own copy of the plane, so the picture is asked for only
        // when the function is called.
        manager.planesSprites.push_back([plane] { return art::SpriteLibrary::PlanePicture(plane); });
        player.playerTemplates.push_back(PlayerTemplate(plane));
        opponents.opponentTemplates.push_back(OpponentTemplate(plane));
        // Winter planes belong to the season's hangar, not to everyday traffic.
        if (plane.rarity == "winter") excluded.push_back(plane.id);
    }
    // From here on the local links are moved from, so additions to them belong above this line.
    parts.gameManager->SetLinks(std::move(manager));
    parts.playerSpawner->SetLinks(std::move(player));
    parts.opponentsSpawner->SetLinks(std::move(opponents));
    parts.opponentsSpawner->SetExceptions(std::move(excluded));
    parts.spawnBackgrounds->SetLinks({.background = BackgroundTemplate()});
    parts.tasksRecorder->SetLinks({.flight = parts.gameManager->View()});
    parts.trialsRecorder->SetLinks({.flight = parts.gameManager->View()});
    parts.playerMoving->SetLinks({.gameManager = parts.gameManager, .uIManager = parts.uiManager});
    parts.opponentsContainer->SetLinks({.gameManager = parts.gameManager});
    parts.uiManager->SetLinks({.gameManager = parts.gameManager, .pausePanel = parts.pausePanel});
    // The last missing link must be set before the struct is moved on the next line.
    parts.firstFlightHintLinks.gameManager = parts.gameManager;
    parts.firstFlightHint->SetLinks(std::move(parts.firstFlightHintLinks));

    parts.engineSound->GetComponent<CheckVolume>()->Configure(keys::SoundVolume, false);
}

// The content is captured by reference and read each time the builder runs, so it has to outlive
// the registration. The catalogue may therefore be filled after this call, as long as that happens
// before the scene is built.
void RegisterFlightScene(const GameContent& content) {
    platform::SceneManager::RegisterBuilder(FlightSceneBuilder::kSceneIndex, [&content](Scene& scene) {
        FlightSceneBuilder::Build(scene, content.planes);
    });
    // Registered once beside the scene, not inside Build, so building the scene again does not
    // touch it.
    platform::Autopilot::SetPilot(&FlightAutopilot::ShouldClimb);
}

}  // namespace propwash
