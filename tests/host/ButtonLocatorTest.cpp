#include "host/ButtonLocator.h"

#include <optional>
#include <string>

#include "tests/host/DriverTestScene.h"
#include "ui/UiRaycaster.h"

namespace propwash::platform::testing {
namespace {

struct LocatorCase {
    std::string handler;
    int index;
    int width;
    int height;
    std::optional<Vector2> point;  // output pixels; empty: no such button
    std::string pressedName;       // the button a tap at the point must reach
};

std::string Describe(const LocatorCase& c) {
    return c.handler + " " + std::to_string(c.index) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height);
}

// A menu-like canvas: a centred button, one in each of two opposite corners (they move apart on
// wider screens), and four bound to one handler of which one is hidden and one covered.
class ButtonLocatorTest : public DriverTest {
protected:
    void BuildMenu() {
        Build([](Scene& scene) {
            GameObject* canvas = MakeCanvas(scene);
            MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [] {});
            MakeButton(scene, canvas, "Back", "OnBack", {0, 0}, [] {})
                ->gameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {40.0f, -40.0f}, {200.0f, 100.0f});
            MakeButton(scene, canvas, "Shop", "OnShop", {0, 0}, [] {})
                ->gameObject().GetComponent<RectTransform>()->Place({1.0f, 0.0f}, {-40.0f, 40.0f}, {200.0f, 100.0f});
            MakeButton(scene, canvas, "Pick0", "Pick", {-400.0f, -300.0f}, [] {});
            MakeButton(scene, canvas, "Pick1", "Pick", {0.0f, -300.0f}, [] {})->gameObject().SetActive(false);
            MakeButton(scene, canvas, "Pick2", "Pick", {0.0f, 300.0f}, [] {});
            GameObject* cover = scene.CreateObject("Cover", canvas);
            cover->AddComponent<RectTransform>()->Centered({0.0f, 300.0f}, {300.0f, 150.0f});
            cover->AddComponent<Image>();
            MakeButton(scene, canvas, "Pick3", "Pick", {400.0f, -300.0f}, [] {});
        });
    }
};

TEST_F(ButtonLocatorTest, TheCentreOfTheNthVisibleUnblockedButtonInOutputPixelsWhereATapReachesIt) {
    BuildMenu();
    const LocatorCase cases[] = {
        {"OnPlay", 0, 1920, 1080, Vector2{960.0f, 540.0f}, "Play"},
        {"OnPlay", 0, 800, 450, Vector2{400.0f, 225.0f}, "Play"},
        // The corners keep their distance from the edges in reference pixels (y measured down).
        {"OnBack", 0, 1600, 900, Vector2{140.0f * 900 / 1080, 90.0f * 900 / 1080}, "Back"},
        {"OnBack", 0, 2520, 1080, Vector2{140.0f, 90.0f}, "Back"},
        {"OnShop", 0, 2520, 1080, Vector2{2380.0f, 990.0f}, "Shop"},
        {"OnShop", 0, 1440, 1080, Vector2{1300.0f, 990.0f}, "Shop"},
        {"OnShop", 0, 800, 450, Vector2{1780.0f * 450 / 1080, 990.0f * 450 / 1080}, "Shop"},
        // Counting skips the hidden and the covered button, as the driver's `click Pick N` does.
        {"Pick", 0, 1920, 1080, Vector2{560.0f, 840.0f}, "Pick0"},
        {"Pick", 1, 1920, 1080, Vector2{1360.0f, 840.0f}, "Pick3"},
        {"Pick", 1, 1280, 720, Vector2{1360.0f * 720 / 1080, 840.0f * 720 / 1080}, "Pick3"},
        {"Pick", 2, 1920, 1080, std::nullopt, ""},
        {"Pick", -1, 1920, 1080, std::nullopt, ""},
        {"OnMissing", 0, 1920, 1080, std::nullopt, ""},
    };
    for (const LocatorCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        engine.SetScreenSize(c.width, c.height);
        const std::optional<Vector2> point = ButtonLocator::OutputCentre(engine.scene(), c.handler, c.index, c.width, c.height);
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (!point) continue;
        EXPECT_NEAR(point->x, c.point->x, 0.01f);
        EXPECT_NEAR(point->y, c.point->y, 0.01f);
        Component* receiver =
            UiRaycaster::ReceiverAt(engine.scene(), Canvas::ScreenToReference(*point, c.width, c.height));
        ASSERT_NE(receiver, nullptr);
        EXPECT_EQ(receiver->gameObject().name, c.pressedName);
    }
}

}  // namespace
}  // namespace propwash::platform::testing
