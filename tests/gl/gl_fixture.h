// Rendering tests run the real engine with a window on SDL's offscreen driver (a Mesa GL
// context, no display) and read the finished frame back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtx/string_cast.hpp>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/screen.h"
#include "platform/render.h"

namespace jl::testing {

inline EngineOptions WindowOptions(int w = 320, int h = 240) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // the plain test binary, outside ctest
    EngineOptions o;
    o.window = true;
    o.audio = false;
    o.width = w;
    o.height = h;
    return o;
}

class GlTest : public ::testing::Test {
protected:
    void Start(int w = 320, int h = 240) {
        run.emplace(1.0f / 60.0f, WindowOptions(w, h));
        if (!ScreenInfo().glContext)
            GTEST_SKIP() << "no OpenGL context (SDL offscreen driver with Mesa EGL missing)";
    }
    void TearDown() override {
        run.reset();
        Assets::Clear();
    }

    // Runs one frame and returns its picture (rows from the top).
    std::unique_ptr<Texture> Frame() {
        std::unique_ptr<Texture> shot;
        CaptureScreenshotTexture([&](std::unique_ptr<Texture> t) { shot = std::move(t); });
        run->Step(1);
        return shot;
    }

    std::optional<HeadlessRunner> run;
};

// Colour checks with room for lighting and filtering.
inline bool Reddish(Color c) {
    return c.x > 0.45f && c.y < 0.25f && c.z < 0.25f;
}
inline bool Greenish(Color c) {
    return c.y > 0.7f && c.x < 0.25f && c.z < 0.25f;
}
inline bool Bluish(Color c) {
    return c.z > 0.45f && c.x < 0.3f && c.y < 0.35f;
}
inline bool Near(Color a, Color b, float tolerance = 0.08f) {
    return glm::all(glm::lessThan(glm::abs(Vec3(a) - Vec3(b)), Vec3(tolerance)));
}

// The pixel under a world point seen by the camera (screen rows from the top).
inline Color PixelAt(const Texture& shot, const Camera& cam, Vec3 world) {
    const Vec3 s = cam.WorldToScreenPoint(world);
    return shot.GetPixel(static_cast<int>(s.x), shot.height - 1 - static_cast<int>(s.y));
}

}  // namespace jl::testing
