/*
 * Converts between objects and text paths. Of climbs from the object to its root, adding segments
 * in front, while Find walks down from the scene's roots. Both count same-named siblings in
 * hierarchy order, which lets a path from Of lead back to its object as long as names and order
 * stay the same.
 */
#include "engine/ObjectPath.h"

#include <charconv>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace propwash::platform {
namespace {

std::vector<const GameObject*> SiblingsOf(const GameObject& object) {
    std::vector<const GameObject*> siblings;
    if (const GameObject* parent = object.parent()) {
        for (int i = 0; i < parent->childCount(); ++i) siblings.push_back(parent->GetChild(i));
    } else {
        const Scene& scene = object.scene();
        for (int i = 0; i < scene.rootCount(); ++i) siblings.push_back(scene.GetRoot(i));
    }
    return siblings;
}

// The index appears only when the name is shared. Among Row, Label, Row the last gives "Row[1]"
// and Label stays "Label".
std::string Segment(const GameObject& object) {
    int sameNamed = 0;
    int index = 0;
    for (const GameObject* sibling : SiblingsOf(object)) {
        if (sibling->name != object.name) continue;
        if (sibling == &object) index = sameNamed;
        ++sameNamed;
    }
    if (sameNamed <= 1) return object.name;
    return object.name + "[" + std::to_string(index) + "]";
}

// "Row[3]" -> ("Row", 3); "Row" -> ("Row", 0). A malformed index keeps the whole text as the name.
std::pair<std::string_view, int> ParseSegment(std::string_view segment) {
    if (segment.size() >= 3 && segment.back() == ']') {
        std::size_t open = segment.rfind('[');
        // A bracket at position 0 would leave an empty name, so "[2]" is treated as a plain name.
        if (open != std::string_view::npos && open > 0) {
            int index = 0;
            const char* first = segment.data() + open + 1;
            const char* last = segment.data() + segment.size() - 1;
            auto [end, error] = std::from_chars(first, last, index);
            // The number must fill the brackets: "Row[3x]" stops early, "Row[]" has no digits and
            // "Row[-1]" is negative, so all three stay whole names.
            if (error == std::errc() && end == last && index >= 0) return {segment.substr(0, open), index};
        }
    }
    return {segment, 0};
}

const GameObject* Pick(const std::vector<const GameObject*>& candidates, std::string_view name, int index) {
    int seen = 0;
    for (const GameObject* candidate : candidates) {
        if (candidate->name != name) continue;
        // Only matching names advance the count, so index 1 is the second match, whatever lies
        // between.
        if (seen++ == index) return candidate;
    }
    return nullptr;
}

}  // namespace

std::string ObjectPath::Of(const GameObject& object) {
    std::string path = Segment(object);
    for (const GameObject* parent = object.parent(); parent; parent = parent->parent()) {
        path = Segment(*parent) + "/" + path;
    }
    return path;
}

GameObject* ObjectPath::Find(const Scene& scene, std::string_view path) {
    std::vector<const GameObject*> candidates;
    for (int i = 0; i < scene.rootCount(); ++i) candidates.push_back(scene.GetRoot(i));
    const GameObject* current = nullptr;
    // For "List/Row[3]" the first pass picks List among the roots, and the second picks the fourth
    // Row among its children. A segment without a match ends the loop with null.
    while (true) {
        std::size_t slash = path.find('/');
        // Without a slash the position is npos, and substr then returns all the remaining text as
        // the last segment.
        auto [name, index] = ParseSegment(path.substr(0, slash));
        current = Pick(candidates, name, index);
        if (!current || slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        candidates.clear();
        for (int i = 0; i < current->childCount(); ++i) candidates.push_back(current->GetChild(i));
    }
    return const_cast<GameObject*>(current);
}

}  // namespace propwash::platform
