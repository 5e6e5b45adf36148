/*
 * Keeps a scene's object tree: who owns whom, which objects are effectively active, and which
 * components each one holds. An object is owned by one sibling list, its parent's children or the
 * scene's roots, while the upward links are plain pointers, so both sides must change together.
 * Active state flows down from parent to child and triggers the components' wake, enable and
 * disable callbacks. Structural edits are reported to the scene through NoteChange, and the static
 * finders just forward to the current scene.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "shared/Log.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

namespace propwash::platform {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), _scene(&scene), _transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active == _activeSelf) return;
    _activeSelf = active;
    _scene->NoteChange();
    // Taken before the refresh, so the engine hears only of a real change from active to inactive:
    // switching off an object under an inactive parent reports nothing.
    bool wasActive = _activeInHierarchy;
    RefreshActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
    if (wasActive && !_activeInHierarchy) _scene->engine().OnObjectDeactivated(*this);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool nowActive = parentActive && _activeSelf;
    // An unchanged result ends the walk here. A child that was already switched off itself is
    // unaffected by its parent's change, so its whole subtree is skipped.
    if (nowActive == _activeInHierarchy) return;
    // Stored before any callback runs, so code inside OnEnable or OnDisable already reads the new
    // state.
    _activeInHierarchy = nowActive;
    Engine& engine = _scene->engine();
    // Index loops: a callback may add components or children (they are handled by their own add).
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component& component = *_components[i];
        if (component._dead || component._pendingDestroy) continue;
        if (nowActive) {
            if (!component._awoken) {
                engine.WakeComponent(component);
            } else if (component._enabled && !component._enabledCalled) {
                // Set before the call, so a nested refresh from inside OnEnable cannot enable the
                // component twice.
                component._enabledCalled = true;
                component.OnEnable();
            }
        } else if (component._enabledCalled) {
            component._enabledCalled = false;
            component.OnDisable();
        }
    }
    // Passes the field, not nowActive, because a callback above may have toggled this object
    // again.
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->RefreshActiveInHierarchy(_activeInHierarchy);
}

// Changes only the upward pointers; moving the owning pointer between sibling lists is left to the
// caller.
void GameObject::LinkParent(GameObject* parent) {
    _parent = parent;
    _transform._parent = parent ? &parent->_transform : nullptr;
}

GameObject* GameObject::ChildOutOfRange(int index) const {
    Log::Warning("GetChild(" + std::to_string(index) + ") out of range on \"" + name + "\"");
    return nullptr;
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (const auto& child : _children) {
        if (child->name == childName) return child.get();
    }
    return nullptr;
}

GameObject* GameObject::root() {
    GameObject* object = this;
    while (object->_parent) object = object->_parent;
    return object;
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* object = this; object; object = object->_parent) {
        if (object == &ancestor) return true;
    }
    return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // IsChildOf also holds for the object itself, so this refuses self-parenting too. A cycle
    // would make upward walks such as root() endless.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Warning("SetParent: \"" + name + "\" cannot go under its own descendant");
        return;
    }
    // World values are read while the old parent is still linked, since they are restored under
    // the new one below.
    Vector3 worldPosition = _transform.position();
    float worldRotation = _transform.rotation();
    bool worldFlip = _transform.worldFlipX();
    Vector2 worldScale = _transform.lossyScale();

    auto& oldSiblings = _scene->SiblingsOf(_parent);
    auto it = std::find_if(oldSiblings.begin(), oldSiblings.end(),
                           [this](const std::unique_ptr<GameObject>& sibling) { return sibling.get() == this; });
    // Ownership is moved out first, so the erase drops an empty pointer instead of destroying this
    // object.
    std::unique_ptr<GameObject> self = std::move(*it);
    oldSiblings.erase(it);
    LinkParent(newParent);
    _scene->SiblingsOf(newParent).push_back(std::move(self));
    _scene->NoteChange();
    // Makes colliders look up their body again at the next step, as the move may have put them
    // under another one.
    _scene->engine().physics().OnHierarchyChanged();

    if (worldPositionStays) {
        bool parentFlip = newParent ? newParent->_transform.worldFlipX() : false;
        _transform.flipX = worldFlip != parentFlip;
        _transform.SetRotation(worldRotation);
        Vector2 parentScale = newParent ? newParent->_transform.lossyScale() : Vector2{1.0f, 1.0f};
        // Local scale is world scale divided by the parent's: 2 under a parent of 4 becomes 0.5.
        // On an axis where the parent's scale is 0, the world value is used as it is.
        _transform.localScale = {parentScale.x != 0.0f ? worldScale.x / parentScale.x : worldScale.x,
                                 parentScale.y != 0.0f ? worldScale.y / parentScale.y : worldScale.y};
        _transform.SetPosition(worldPosition);
    }
    bool wasActive = _activeInHierarchy;
    RefreshActiveInHierarchy(newParent ? newParent->_activeInHierarchy : true);
    if (wasActive && !_activeInHierarchy) _scene->engine().OnObjectDeactivated(*this);
}

int GameObject::GetSiblingIndex() const {
    const auto& siblings = _scene->SiblingsOf(_parent);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& siblings = _scene->SiblingsOf(_parent);
    int current = GetSiblingIndex();
    // The index is the final position, after removal. In A B C D, moving A to 2 leaves B C D and
    // inserts A at 2, giving B C A D; 99 clamps to 3.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (current < 0 || current == index) return;
    std::unique_ptr<GameObject> self = std::move(siblings[static_cast<std::size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, std::move(self));
    _scene->NoteChange();
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(_scene->SiblingsOf(_parent).size()) - 1); }

Component* GameObject::GetComponentAt(int index) const {
    if (index < 0 || index >= componentCount()) return nullptr;
    return _components[static_cast<std::size_t>(index)].get();
}

// Only the root's flag counts, so a flag set on a child has no effect here.
bool GameObject::IsDontDestroyOnLoad() const {
    const GameObject* object = this;
    while (object->_parent) object = object->_parent;
    return object->_dontDestroyOnLoad;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& attached = *component;
    attached._gameObject = this;
    // A component added to an object already scheduled for destruction shares its fate.
    attached._pendingDestroy = _pendingDestroy;
    _components.push_back(std::move(component));
    _scene->NoteChange();
    Engine& engine = _scene->engine();
    engine.OnComponentAttached(attached);
    // Waking comes last, when the component has its owner, is in the list and is known to the
    // engine.
    engine.WakeComponent(attached);
}

GameObject* GameObject::Find(std::string_view objectName) { return Scene::Current().Find(objectName); }

GameObject* GameObject::FindWithTag(std::string_view objectTag) { return Scene::Current().FindWithTag(objectTag); }

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view objectTag) {
    return Scene::Current().FindGameObjectsWithTag(objectTag);
}

}  // namespace propwash::platform

namespace propwash::platform {

void GameObject::RemoveComponent(Component& component) {
    std::erase_if(_components, [&component](const std::unique_ptr<Component>& owned) { return owned.get() == &component; });
    _scene->NoteChange();
}

// Covers this object and its own components only; children need their own call.
void GameObject::MarkPendingDestroy() {
    _pendingDestroy = true;
    _scene->NoteChange();
    for (auto& component : _components) component->_pendingDestroy = true;
}

// Handles expire here while the memory still exists; freeing happens when the owning pointer is
// dropped.
void GameObject::MarkDead() {
    _pendingDestroy = true;
    ExpireLifeToken();
    for (auto& component : _components) component->MarkDead();
}

int GameObject::SubtreeSize() const {
    int size = 1;
    for (const auto& child : _children) size += child->SubtreeSize();
    return size;
}

}  // namespace propwash::platform
