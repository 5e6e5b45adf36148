#pragma once

#include <functional>

#include "engine/Component.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class Image;
}

// Gives an image its picture when the image is first shown, so that pictures nobody looks at (cards
// scrolled out of view, hidden tabs, planes not owned) are never painted. Painting a plane picture
// takes about 15 ms.
class DeferredPicture : public platform::Component {
public:
    using Source = std::function<platform::SpritePtr()>;

    // The image shows the source's picture: at once when the image is on screen now, otherwise from
    // the first time it is shown.
    static void Assign(platform::Image& image, Source source);
    // A picture is still waiting for its image to be shown.
    bool IsWaiting() const { return static_cast<bool>(_source); }

    void OnEnable() override;

private:
    Source _source;
};

}  // namespace propwash
