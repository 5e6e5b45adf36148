/*
 * Copies the template once per picture under the parent, giving each copy its sprite before it is
 * switched on.
 */
#include "game/menu/CreateObj.h"

#include "engine/GameObject.h"
#include "ui/Image.h"

namespace propwash {

void CreateObj::Awake() {
    if (!parent) return;
    for (const platform::SpritePtr& picture : temp) {
        platform::GameObject* made = Instantiate(PP, parent.get());
        if (auto* image = made->GetComponentInChildren<platform::Image>()) image->sprite = picture;
        made->SetActive(true);
    }
}

}  // namespace propwash
