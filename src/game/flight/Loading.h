#pragma once

#include "engine/Component.h"

namespace propwash {

// Opens the menu scene as soon as its object starts; put it on an object that exists only when the
// menu is due.
class Loading : public platform::Component {
public:
    void Start() override;
};

}  // namespace propwash
