#pragma once

#include "render/RenderBackend.h"

namespace propwash::platform {

// Draws nothing: the simulation, the headless driver between screenshots and most tests run on
// it. It keeps an output size so that layout code sees the same numbers as on a real screen.
class NullRenderer : public RenderBackend {
public:
    NullRenderer() = default;
    NullRenderer(int width, int height);

    int Width() const override { return _width; }
    int Height() const override { return _height; }
    bool DrawsAnything() const override { return false; }

    void BeginFrame(Color) override {}
    void DrawSprite(const Sprite&, PixelRect, float, bool, Color) override {}
    void FillRect(PixelRect, Color) override {}
    void DrawText(std::string_view, PixelRect, const TextStyle&) override {}
    void SetClip(std::optional<PixelRect>) override {}
    void EndFrame() override {}
    bool SavePng(const std::string& path) override;

private:
    int _width = 1920;
    int _height = 1080;
};

}  // namespace propwash::platform
