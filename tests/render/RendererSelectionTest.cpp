/*
 * Checks how the choice between GPU and software drawing is made from the renderer string and the
 * user's setting. One table of strings, each marked as software or not, drives both the detection
 * test and the test of the three choices, so a new string added there is covered by both. Parsing
 * of the setting is tested apart from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/RendererSelection.h"

using namespace propwash::platform;

namespace {

// The flag is the expected answer of IsSoftwareRasterizer for the string.
struct RendererString {
    std::string glRenderer;
    bool software;
};

// Strings as drivers report them; real GPUs whose strings carry "LLVM" or "Mesa" must stay on the GPU.
const std::vector<RendererString> kRendererStrings = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"llvmpipe (LLVM 12.0.0, 128 bits)", true},
    {"softpipe", true},
    {"Gallium 0.4 on softpipe", true},
    {"Mesa DRI swrast", true},
    {"Software Rasterizer", true},
    {"Apple Software Renderer", true},
    {"Google SwiftShader", true},
    {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
    {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
    {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
    {"LLVMPIPE (LLVM 15.0.6, 256 BITS)", true},
    {"GDI Generic", true},
    {"D3D12 (Microsoft Basic Render Driver)", true},
    {"Mesa OffScreen", true},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.7, DRM 3.49, 6.1.0-13-amd64)", false},
    {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
    {"D3D12 (NVIDIA GeForce RTX 3060)", false},
    {"virgl (NVIDIA GeForce GTX 1080/PCIe/SSE2)", false},
    {"SVGA3D; build: RELEASE;  LLVM;", false},
    {"Apple M1", false},
    {"ANGLE (Intel, Intel(R) UHD Graphics 630 Direct3D11 vs_5_0 ps_5_0, D3D11)", false},
    {"WebKit WebGL", false},
    {"", false},
};

TEST(RendererSelection, TellsSoftwareRasterizersFromGpusByTheirRendererString) {
    for (const RendererString& c : kRendererStrings) {
        // Matching has to ignore case, as the upper-case llvmpipe entry shows, and has to find the
        // name inside a longer string, as with zink running on llvmpipe.
        EXPECT_EQ(RendererSelection::IsSoftwareRasterizer(c.glRenderer), c.software) << '"' << c.glRenderer << '"';
    }
}

TEST(RendererSelection, AutoSetsASoftwareRasterizerAsideAndTheOtherChoicesInsist) {
    for (const RendererString& c : kRendererStrings) {
        // Auto follows the detection, so llvmpipe is turned down and a GeForce is kept. The other
        // two choices give the same answer for every string in the table.
        EXPECT_EQ(RendererSelection::KeepsGpuRenderer(RendererChoice::Auto, c.glRenderer), !c.software) << c.glRenderer;
        EXPECT_TRUE(RendererSelection::KeepsGpuRenderer(RendererChoice::Gpu, c.glRenderer)) << c.glRenderer;
        EXPECT_FALSE(RendererSelection::KeepsGpuRenderer(RendererChoice::Software, c.glRenderer)) << c.glRenderer;
    }
}

TEST(RendererSelection, ReadsTheThreeWordsAndNothingElse) {
    for (RendererChoice choice : {RendererChoice::Auto, RendererChoice::Gpu, RendererChoice::Software}) {
        // Each choice must survive the trip through Name and back through Parse, so the two have
        // to change together.
        EXPECT_EQ(RendererSelection::Parse(RendererSelection::Name(choice)), choice);
    }
    EXPECT_EQ(RendererSelection::Name(RendererChoice::Software), "software");
    // These are near misses: wrong case, a shortened word, a trailing space. Parse must match the
    // whole word exactly and return no value otherwise, without falling back to a default.
    for (const char* word : {"", "GPU", "opengl", "soft", "auto ", "cpu"}) {
        EXPECT_FALSE(RendererSelection::Parse(word).has_value()) << '"' << word << '"';
    }
}

}  // namespace
