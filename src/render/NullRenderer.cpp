/*
 * Keeps an output size of at least 1 x 1 and answers a request to save with a warning and false.
 */
#include "render/NullRenderer.h"

#include <algorithm>

#include "shared/Log.h"

namespace propwash::platform {

NullRenderer::NullRenderer(int width, int height) : _width(std::max(1, width)), _height(std::max(1, height)) {}

bool NullRenderer::SavePng(const std::string& path) {
    Log::Warning("no picture to save to '" + path + "': the null renderer draws nothing");
    return false;
}

}  // namespace propwash::platform
