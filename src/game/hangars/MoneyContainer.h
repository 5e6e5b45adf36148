#pragma once

#include "game/hangars/Container.h"

namespace propwash {

// A hangar that pays coins (and planes); a fixed reward replaces its coin roll. The winter hangar is one.
class MoneyContainer : public Container {};

}  // namespace propwash
