// The rendering engine systems: the GL renderer when a window exists, and its headless twin
// that keeps the same bookkeeping (Draw2D queue, camera hooks, visibility, capture replies) so
// game code behaves alike in tests.
#include <epoxy/gl.h>

#include <memory>

#include "engine/engine.h"
#include "engine/screen.h"
#include "gl/backend.h"
#include "gl/gpu.h"
#include "gl/scene_renderer.h"
#include "gl/text.h"
#include "gl/ui_renderer.h"
#include "platform/draw2d.h"
#include "platform/log.h"
#include "platform/time.h"

namespace jl {
namespace {

void ForgetFrame() {
    Draw2D::Clear();
    backend::CaptureRequests().clear();
}

// Reads the finished frame (interface included) from the back buffer, rows from the top.
std::unique_ptr<Texture> ReadScreen() {
    const int w = Screen::width(), h = Screen::height();
    auto t = std::make_unique<Texture>();
    t->width = w;
    t->height = h;
    t->repeat = false;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    t->pixels.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row), row,
                    t->pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
    for (size_t i = 3; i < t->pixels.size(); i += 4) t->pixels[i] = 255;
    return t;
}

class GlRenderSystem : public EngineSystem {
public:
    GlRenderSystem() : m_scene(m_gpu), m_ui(m_gpu) {
        LogInfo("window: {} on {} ({}x{})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), Screen::width(),
                Screen::height());
        RenderSettings::Reset();
        backend::LastRenderedFrame() = -1;
        if (!m_scene.ok() || !m_ui.ok())
            LogError("renderer: the shaders did not build; drawing nothing");
    }
    // What the ended engine's code asked for never reaches a later engine.
    ~GlRenderSystem() override { ForgetFrame(); }

    void Run(Phase phase) override {
        switch (phase) {
            case Phase::Input:
                Draw2D::Clear();
                break;
            case Phase::Render:
                RenderScene();
                break;
            case Phase::RenderUI:
                m_ui.Draw(Draw2D::queued(), Screen::width(), Screen::height());
                text::EvictUnused();
                break;
            case Phase::EndOfFrame:
                Capture();
                m_gpu.EndFrame(Time::frameCount());
                break;
            default:
                break;
        }
    }

private:
    void RenderScene() {
        const bool ok = m_scene.ok();
        if (ok) m_scene.BeginFrame(Screen::width(), Screen::height());
        backend::RunCameras(Time::frameCount(), [&](backend::CameraPass& pass) {
            if (ok) m_scene.Draw(pass);
        });
        if (ok) m_scene.EndFrame();
    }

    void Capture() {
        std::vector<backend::CaptureRequest> requests;
        requests.swap(backend::CaptureRequests());
        if (requests.empty()) return;
        const std::unique_ptr<Texture> shot = ReadScreen();
        for (backend::CaptureRequest& r : requests) {
            if (!r.path.empty()) {
                const bool saved = SaveTextureFile(*shot, r.path);
                if (saved) LogInfo("screen capture saved to {}", r.path);
                if (r.onDone) r.onDone(saved);
            }
            if (r.onGrabbed) r.onGrabbed(std::make_unique<Texture>(*shot));
        }
    }

    gl::GpuCache m_gpu;
    gl::SceneRenderer m_scene;
    gl::UiRenderer m_ui;
};

class HeadlessRenderSystem : public EngineSystem {
public:
    explicit HeadlessRenderSystem(const EngineOptions& o) {
        ScreenInfo().width = o.width;
        ScreenInfo().height = o.height;
        RenderSettings::Reset();
        backend::LastRenderedFrame() = -1;
    }
    ~HeadlessRenderSystem() override { ForgetFrame(); }

    void Run(Phase phase) override {
        switch (phase) {
            case Phase::Input:
                Draw2D::Clear();
                break;
            case Phase::Render:
                backend::RunCameras(Time::frameCount(), nullptr);
                break;
            case Phase::RenderUI:
                text::EvictUnused();
                break;
            case Phase::EndOfFrame:
                backend::FailCaptureRequests();
                break;
            default:
                break;
        }
    }
};

SystemRegistration g_registration(SystemSlot::Render,
                                  [](const EngineOptions& o) -> std::unique_ptr<EngineSystem> {
                                      if (o.window && ScreenInfo().glContext)
                                          return std::make_unique<GlRenderSystem>();
                                      return std::make_unique<HeadlessRenderSystem>(o);
                                  });

}  // namespace
}  // namespace jl
