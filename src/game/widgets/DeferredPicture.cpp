/*
 * Paints an image's picture at once or leaves the source on the image's object, where OnEnable
 * runs it a single time and drops it.
 */
#include "game/widgets/DeferredPicture.h"

#include "engine/GameObject.h"
#include "ui/Image.h"

namespace propwash {

void DeferredPicture::Assign(platform::Image& image, Source source) {
    platform::GameObject& object = image.gameObject();
    auto* waiting = object.GetComponent<DeferredPicture>();
    if (object.activeInHierarchy() || !source) {
        // Drops an older source, which would otherwise replace this picture when the object is
        // next enabled.
        if (waiting) waiting->_source = nullptr;
        image.sprite = source ? source() : nullptr;
        return;
    }
    if (!waiting) waiting = object.AddComponent<DeferredPicture>();
    waiting->_source = std::move(source);
}

void DeferredPicture::OnEnable() {
    if (!_source) return;
    if (auto* image = GetComponent<platform::Image>()) image->sprite = _source();
    _source = nullptr;
}

}  // namespace propwash
