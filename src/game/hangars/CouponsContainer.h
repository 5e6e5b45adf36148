#pragma once

#include "game/hangars/Container.h"

namespace propwash {

// A hangar that pays coupons (and planes); its tier thresholds are the offer's money chances.
class CouponsContainer : public Container {};

}  // namespace propwash
