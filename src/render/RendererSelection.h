#pragma once

#include <optional>
#include <string_view>

namespace propwash::platform {

// How a window draws: "auto" takes the GPU unless its OpenGL is a software rasteriser, "gpu" and
// "software" insist on one path.
enum class RendererChoice { Auto, Gpu, Software };

// The window's choice between SDL's accelerated renderer and the game's own software canvas. Mesa's
// llvmpipe and its kin report themselves as accelerated OpenGL, yet they rasterise on the CPU, on
// every core, several times slower than the own canvas draws the same frame; "auto" sets them aside.
class RendererSelection {
public:
    // "auto", "gpu" or "software"; empty for any other word.
    static std::optional<RendererChoice> Parse(std::string_view word);
    static std::string_view Name(RendererChoice choice);

    // Whether an OpenGL GL_RENDERER string names a rasteriser that runs on the CPU.
    static bool IsSoftwareRasterizer(std::string_view glRenderer);
    // Whether the window keeps the accelerated renderer SDL made; glRenderer is its GL_RENDERER
    // string, empty when it is not an OpenGL one (Direct3D, Metal) or the string cannot be read.
    static bool KeepsGpuRenderer(RendererChoice choice, std::string_view glRenderer);
};

}  // namespace propwash::platform
