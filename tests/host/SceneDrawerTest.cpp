/*
 * Builds small scenes, draws them with SceneDrawer and checks what reaches the render backend. In
 * most tests RecordingBackend stands in for a real renderer and keeps each call with its rectangle
 * in pixels, so order, position and tint can be compared directly. The scroll list test draws real
 * pixels with OffscreenRenderer instead and asks UiRaycaster about the same points, since drawing
 * and clicking must agree on where a row ends. Expected positions follow from the screen height:
 * the camera's half-height sets the pixels per world unit, and the canvas is scaled from a
 * reference height of 1080.
 */
#include <memory>

#include "engine/Camera.h"
#include "host/SceneDrawer.h"
#include "render/OffscreenRenderer.h"
#include "render/RenderBackend.h"
#include "render/SpriteRenderer.h"
#include "tests/engine/EngineTestSupport.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"
#include "ui/TextInput.h"
#include "ui/UiRaycaster.h"

namespace propwash::platform::testing {
namespace {

// Writes down what it was asked to draw.
class RecordingBackend : public RenderBackend {
public:
    // With drawsAnything false the backend reports that it draws nothing but still records, so a
    // test can prove that the drawer made no calls.
    RecordingBackend(int width, int height, bool drawsAnything = true)
        : _width(width), _height(height), _drawsAnything(drawsAnything) {}

    struct Call {
        std::string what;  // "sprite:<name>", "fill", "text:<text>"
        PixelRect rect;
        float rotation = 0;
        bool flip = false;
        Color color;
        float fontPx = 0;
    };

    int Width() const override { return _width; }
    int Height() const override { return _height; }
    bool DrawsAnything() const override { return _drawsAnything; }
    void BeginFrame(Color) override { ++frames; }
    void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) override {
        calls.push_back({"sprite:" + sprite.name, dst, rotationDegrees, flipX, tint, 0});
    }
    void FillRect(PixelRect dst, Color color) override { calls.push_back({"fill", dst, 0, false, color, 0}); }
    void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) override {
        calls.push_back({"text:" + std::string(utf8), box, 0, false, style.color, style.fontPx});
    }
    // Clip changes go into the same list as the drawing, so a test that compares the whole list or
    // its size also checks that no clip was set.
    void SetClip(std::optional<PixelRect> clip) override {
        calls.push_back({clip ? "clip" : "unclip", clip.value_or(PixelRect{}), 0, false, Color{}, 0});
    }
    void EndFrame() override {}
    bool SavePng(const std::string&) override { return false; }

    std::vector<Call> calls;
    // Counts BeginFrame calls, which leave no entry in calls.
    int frames = 0;

private:
    int _width;
    int _height;
    bool _drawsAnything;
};

// The pixels are opaque white. The size matters to the world tests: a sprite 100 pixels wide is
// expected to cover one world unit.
SpritePtr MakeSprite(const char* name, int width, int height) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->width = width;
    sprite->height = height;
    sprite->pixels.assign(static_cast<std::size_t>(width * height), Sprite::Rgba(255, 255, 255));
    return sprite;
}

// Reduces the calls to their names in drawing order, so that one comparison covers both what was
// drawn and when.
std::vector<std::string> Whats(const RecordingBackend& backend) {
    std::vector<std::string> out;
    for (const auto& call : backend.calls) out.push_back(call.what);
    return out;
}

TEST_F(EngineTest, WorldSpritesDrawBySortingOrderThenHierarchyAndTheUiOnTop) {
    SpritePtr plane = MakeSprite("plane", 100, 50);
    GameObject* background = scene().CreateObject("Background");
    auto* bgRenderer = background->AddComponent<SpriteRenderer>();
    bgRenderer->sprite = MakeSprite("sky", 1900, 1000);
    bgRenderer->sortingOrder = -1;
    GameObject* player = scene().CreateObject("Player");
    player->transform().localPosition = {-5.0f, 0.0f, 0.0f};
    player->AddComponent<SpriteRenderer>()->sprite = plane;
    // Shares the plane's sprite, so if the inactive object were drawn a second "sprite:plane"
    // would appear in the list.
    GameObject* hidden = scene().CreateObject("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<SpriteRenderer>()->sprite = plane;

    GameObject* canvas = scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* score = scene().CreateObject("Score", canvas);
    score->AddComponent<RectTransform>()->Place({0, 1}, {0, 0}, {400, 100});
    auto* label = score->AddComponent<Label>();
    label->text = "15K | 456.7Км/ч";
    label->fontSize = 40;
    // Created after the score, so it is drawn over it. It has no sprite, which makes it a plain
    // fill, and no placement of its own, so it spans the canvas: 1280 pixels below.
    scene().CreateObject("Overlay", canvas)->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};

    RecordingBackend backend(1280, 720);
    SceneDrawer drawer;
    drawer.Draw(scene(), backend);
    EXPECT_EQ(Whats(backend), (std::vector<std::string>{"sprite:sky", "sprite:plane", "text:15K | 456.7Км/ч", "fill"}));

    // The plane at x = -5 with the default camera (half-height 5): 72 px per unit at 720 px.
    const auto& drawn = backend.calls[1];
    // 720 px over a view 10 units high gives 72 px per unit, so the centre is at 640 - 360 = 280.
    EXPECT_NEAR(drawn.rect.x + drawn.rect.w / 2, 640.0f - 5.0f * 72.0f, 1e-3f);
    EXPECT_NEAR(drawn.rect.y + drawn.rect.h / 2, 360.0f, 1e-3f);
    EXPECT_NEAR(drawn.rect.w, 72.0f, 1e-3f);
    // The label in reference pixels scaled by 720 / 1080.
    const auto& text = backend.calls[2];
    // The factor is 2/3: the 400 wide box becomes about 266.7 px and the font of 40 about 26.7 px.
    EXPECT_NEAR(text.rect.w, 400.0f * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(text.fontPx, 40.0f * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(backend.calls[3].rect.w, 1280.0f, 1e-3f);
}

TEST_F(EngineTest, AFlippedTurnedPlaneIsDrawnMirroredWithTheTurnSeenInTheMirror) {
    GameObject* opponent = scene().CreateObject("Opponent");
    opponent->transform().flipX = true;
    opponent->transform().localRotation = 10.0f;
    auto* renderer = opponent->AddComponent<SpriteRenderer>();
    renderer->sprite = MakeSprite("plane", 100, 50);
    RecordingBackend backend(1920, 1080);
    SceneDrawer().Draw(scene(), backend);
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_TRUE(backend.calls[0].flip);
    // Turned 10° then mirrored: on screen the nose turns the other way.
    EXPECT_NEAR(backend.calls[0].rotation, -10.0f, 1e-4f);

    renderer->flipX = true;  // the picture's own mirror undoes the object's
    // Without this the checks below would read the first draw's call again.
    backend.calls.clear();
    SceneDrawer().Draw(scene(), backend);
    EXPECT_FALSE(backend.calls[0].flip);
    // The turn still follows the object's mirror alone, so it stays reversed although the picture
    // is no longer flipped.
    EXPECT_NEAR(backend.calls[0].rotation, -10.0f, 1e-4f);
}

TEST_F(EngineTest, ACameraMovesTheViewAndPasswordFieldsDrawDots) {
    GameObject* cameraObject = scene().CreateObject("Camera");
    cameraObject->transform().localPosition = {2.0f, 0.0f, -10.0f};
    // Half-height 10 on a 1080 px screen gives 54 px per unit. The marker shares the camera's x
    // and so lands at 960; it is 10 units above, so its centre is at 540 - 10 * 54 = 0.
    cameraObject->AddComponent<Camera>()->orthographicSize = 10.0f;
    GameObject* marker = scene().CreateObject("Marker");
    marker->transform().localPosition = {2.0f, 10.0f, 0.0f};
    auto* renderer = marker->AddComponent<SpriteRenderer>();
    renderer->size = {1.0f, 1.0f};  // no sprite: a filled square
    GameObject* canvas = scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* input = scene().CreateObject("Password", canvas)->AddComponent<TextInput>();
    input->password = true;
    // Six Cyrillic letters take twelve bytes in UTF-8, so the six dots expected below show that
    // characters are counted, not bytes.
    input->SetText("секрет");

    RecordingBackend backend(1920, 1080);
    SceneDrawer().Draw(scene(), backend);
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_NEAR(backend.calls[0].rect.y + backend.calls[0].rect.h / 2, 0.0f, 1e-3f);  // the top edge
    EXPECT_NEAR(backend.calls[0].rect.x + backend.calls[0].rect.w / 2, 960.0f, 1e-3f);
    EXPECT_EQ(backend.calls[1].what, "text:••••••");
}

TEST_F(EngineTest, NothingIsWalkedForABackendThatDrawsNothing) {
    scene().CreateObject("Sprite")->AddComponent<SpriteRenderer>()->size = {1, 1};
    RecordingBackend backend(1920, 1080, false);
    SceneDrawer().Draw(scene(), backend);
    // Not even BeginFrame may be called.
    EXPECT_EQ(backend.frames, 0);
    EXPECT_TRUE(backend.calls.empty());
}

TEST_F(EngineTest, ANonInteractableButtonsImageIsGreyed) {
    GameObject* canvas = scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* object = scene().CreateObject("Buy", canvas);
    object->AddComponent<Image>();
    object->AddComponent<Button>()->interactable = false;
    RecordingBackend backend(1920, 1080);
    SceneDrawer().Draw(scene(), backend);
    // Stops the test here if nothing was drawn, since calls[0] would then be out of range.
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_LT(backend.calls[0].color.r, 1.0f);
    EXPECT_LT(backend.calls[0].color.a, 1.0f);
}

// A list's view from y 390 to 690 (400 wide, centred) with two rows of 200: the second runs 100
// past the view's lower edge. Each row is a coloured button.
struct TwoRowList {
    explicit TwoRowList(Scene& scene) {
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* view = scene.CreateObject("View", canvas);
        // Centred on 540 with a height of 300: 390 to 690.
        view->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 300.0f});
        list = view->AddComponent<ScrollList>();
        // With no padding or gap the rows lie at exactly 390 to 590 and 590 to 790.
        list->padding = 0.0f;
        list->spacing = 0.0f;
        for (const Color colour : {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}) {
            GameObject* row = scene.CreateObject("Row", view);
            auto* rect = row->AddComponent<RectTransform>();
            // Anchors at 0 and 1 stretch the row across the view, so a sizeDelta of 0 in x means
            // the full 400; in y the anchors coincide, so sizeDelta is the height itself.
            rect->anchorMin = {0.0f, 0.5f};
            rect->anchorMax = {1.0f, 0.5f};
            rect->sizeDelta = {0.0f, 200.0f};
            row->AddComponent<Image>()->color = colour;
            rows.push_back(row->AddComponent<Button>());
        }
    }
    // Both members point at components belonging to the scene's objects; this struct does not own
    // them, and they are of use only while the scene lives.
    ScrollList* list;
    std::vector<Button*> rows;
};

// The part of a row outside its list's view is neither drawn nor clicked, to the pixel at the
// view's edges, before and after the list scrolls.
TEST_F(EngineTest, ARowIsDrawnAndClickedOnlyInsideItsListsView) {
    // At 1080 high the canvas scale is 1, so the list's coordinates are screen pixels for the
    // drawer and the raycaster alike.
    engine.SetScreenSize(1920, 1080);
    TwoRowList scroll(scene());
    auto renderer = OffscreenRenderer::Create(1920, 1080);
    ASSERT_NE(renderer, nullptr);
    // Red is the highest byte and alpha the lowest, matching the rows' opaque colours.
    constexpr std::uint32_t kRed = 0xff0000ffu, kBlue = 0x0000ffffu;
    struct Case {
        float offset;
        float y;              // a row of pixels
        std::uint32_t drawn;  // 0: the background
        int clicked;          // the row clicked there, -1 none
    };
    const Case cases[] = {
        {0.0f, 390.0f, kRed, 0},   // the view's top edge
        {0.0f, 389.0f, 0, -1},     // just above it
        {0.0f, 689.0f, kBlue, 1},  // the last line of the view, on the second row
        {0.0f, 690.0f, 0, -1},     // just below the view: the second row goes on there
        {0.0f, 789.0f, 0, -1},     // the second row's last line
        {100.0f, 389.0f, 0, -1},   // scrolled: the first row now starts above the view
        {100.0f, 390.0f, kRed, 0}, {100.0f, 689.0f, kBlue, 1},
    };
    for (const Case& c : cases) {
        scroll.list->SetScrollOffset(c.offset);
        SceneDrawer().Draw(scene(), *renderer);
        // 960 is the middle of the view, which spans 760 to 1160.
        const std::uint32_t pixel = renderer->PixelAt(960, static_cast<int>(c.y));
        if (c.drawn != 0) {
            EXPECT_EQ(pixel, c.drawn) << c.offset << " " << c.y;
        } else {
            // The background's own colour is left open; what counts is that neither row shows
            // here.
            EXPECT_NE(pixel, kRed) << c.offset << " " << c.y;
            EXPECT_NE(pixel, kBlue) << c.offset << " " << c.y;
        }
        // Half a pixel is added to hit the middle of the line: 389 is tested at 389.5, outside the
        // view, and 390 at 390.5, inside. The receiver must be the row's Button itself, not its
        // Image.
        Component* receiver = UiRaycaster::ReceiverAt(scene(), {960.0f, c.y + 0.5f});
        EXPECT_EQ(receiver, c.clicked < 0 ? nullptr : scroll.rows[static_cast<std::size_t>(c.clicked)])
            << c.offset << " " << c.y;
    }
}

}  // namespace
}  // namespace propwash::platform::testing
