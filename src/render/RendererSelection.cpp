#include "render/RendererSelection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace propwash::platform {
namespace {

// Lower-case pieces of the renderer strings of CPU rasterisers: Mesa's llvmpipe, softpipe and swrast
// (also under Zink, "zink (llvmpipe ...)"), the Vulkan lavapipe, Google's SwiftShader (also behind
// ANGLE), Apple's and Mesa's old "Software Rasterizer", Windows' "GDI Generic" OpenGL 1.1 and
// "Microsoft Basic Render Driver" (WARP, as WSL's D3D12 driver reports it).
constexpr std::array<std::string_view, 10> kSoftwareMarks{
    "llvmpipe", "softpipe", "swrast", "lavapipe", "swiftshader", "software rasterizer",
    "software renderer", "gdi generic", "basic render driver", "mesa offscreen"};

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

}  // namespace

std::optional<RendererChoice> RendererSelection::Parse(std::string_view word) {
    for (RendererChoice choice : {RendererChoice::Auto, RendererChoice::Gpu, RendererChoice::Software}) {
        if (word == Name(choice)) return choice;
    }
    return std::nullopt;
}

std::string_view RendererSelection::Name(RendererChoice choice) {
    switch (choice) {
        case RendererChoice::Auto: return "auto";
        case RendererChoice::Gpu: return "gpu";
        case RendererChoice::Software: return "software";
    }
    return "auto";
}

bool RendererSelection::IsSoftwareRasterizer(std::string_view glRenderer) {
    const std::string lowered = Lowered(glRenderer);
    return std::any_of(kSoftwareMarks.begin(), kSoftwareMarks.end(),
                       [&lowered](std::string_view mark) { return lowered.find(mark) != std::string::npos; });
}

bool RendererSelection::KeepsGpuRenderer(RendererChoice choice, std::string_view glRenderer) {
    switch (choice) {
        case RendererChoice::Gpu: return true;
        case RendererChoice::Software: return false;
        case RendererChoice::Auto: return !IsSoftwareRasterizer(glRenderer);
    }
    return true;
}

}  // namespace propwash::platform
