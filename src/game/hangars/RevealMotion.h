#pragma once

#include <vector>

#include "base/Color.h"
#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash {

// Brings a reveal frame in: it slides from an offset to its place, grows from a smaller size and
// fades in, after a delay. It only moves, sizes and fades; it never touches a label's text or the
// order of the frame's children. Stop() puts the frame at its end state at once.
class RevealMotion : public platform::Component {
public:
    platform::Vector2 offset{0.0f, -160.0f};  // where it starts, relative to its place (reference px)
    float startScale = 0.6f;                  // of its size
    float delay = 0.0f;                       // game seconds before it starts moving
    float duration = 0.8f;                    // game seconds of the motion

    void Start() override;
    void Update() override;
    void Stop();
    bool IsPlaying() const { return _playing; }

private:
    void Apply(float progress);

    bool _playing = true;
    bool _started = false;
    float _elapsed = 0.0f;
    platform::Vector2 _place;
    platform::Vector2 _size;
    std::vector<platform::Color> _colours;  // the target colour of each graphic in the frame
};

}  // namespace propwash
