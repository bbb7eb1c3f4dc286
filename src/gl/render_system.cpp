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

// Reads the finished frame (interface included) from the back buffer, rows from the top,
// waiting for it to be drawn.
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

// A frame copied by the GPU into a render buffer of its own after it is drawn (a blit queued
// behind the frame's drawing, turning it upright and making it opaque on the way); the fence
// tells when the copy is done, and only then are the pixels read, straight into the picture, so
// the main thread neither waits for the frame to be drawn nor touches every pixel itself.
struct PendingGrab {
    GLuint framebuffer = 0, renderbuffer = 0;
    GLsync fence = nullptr;
    int width = 0, height = 0;
    std::function<void(std::unique_ptr<Texture>)> onGrabbed;
};

PendingGrab StartGrab(std::function<void(std::unique_ptr<Texture>)> onGrabbed) {
    PendingGrab g;
    g.width = Screen::width();
    g.height = Screen::height();
    g.onGrabbed = std::move(onGrabbed);
    glGenRenderbuffers(1, &g.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, g.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, g.width, g.height);
    glGenFramebuffers(1, &g.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              g.renderbuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, g.width, g.height, 0, g.height, g.width, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    GLboolean mask[4];
    GLfloat clear[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    return g;
}

// Hands the picture over once the copy is done, or, with wait, as soon as it is.
bool FinishGrab(PendingGrab& g, bool wait) {
    constexpr GLuint64 kLongest = 10'000'000'000;  // nanoseconds: a stuck GPU gives up the picture
    const GLenum state =
        glClientWaitSync(g.fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, wait ? kLongest : 0);
    if (state == GL_TIMEOUT_EXPIRED && !wait) return false;
    std::unique_ptr<Texture> picture;
    if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) {
        picture = std::make_unique<Texture>();
        picture->width = g.width;
        picture->height = g.height;
        picture->repeat = false;
        picture->pixels.resize(static_cast<size_t>(g.width) * g.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, picture->pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    } else {
        LogError("screen capture: the frame could not be read back");
    }
    glDeleteSync(g.fence);
    glDeleteFramebuffers(1, &g.framebuffer);
    glDeleteRenderbuffers(1, &g.renderbuffer);
    g.onGrabbed(std::move(picture));
    return true;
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
    // What the ended engine's code asked for never reaches a later engine; grabs under way are
    // finished, so no picture asked for is lost.
    ~GlRenderSystem() override {
        for (PendingGrab& g : m_grabs) FinishGrab(g, true);
        ForgetFrame();
    }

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
                backend::LastStats().uiDrawCalls = m_ui.drawCalls();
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
        backend::RefreshRenderers();
        if (ok) m_scene.BeginFrame(Screen::width(), Screen::height());
        backend::RunCameras(Time::frameCount(), [&](backend::CameraPass& pass) {
            if (ok) m_scene.Draw(pass);
        });
        if (ok) {
            m_scene.EndFrame();
            backend::LastStats() = m_scene.stats();
        }
    }

    void Capture() {
        // Grabs of earlier frames that the GPU has finished copying.
        std::erase_if(m_grabs, [](PendingGrab& g) { return FinishGrab(g, false); });
        std::vector<backend::CaptureRequest> requests;
        requests.swap(backend::CaptureRequests());
        std::erase_if(requests, [this](backend::CaptureRequest& r) {
            if (r.later) m_grabs.push_back(StartGrab(std::move(r.onGrabbed)));
            return r.later;
        });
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
    std::vector<PendingGrab> m_grabs;
};

class HeadlessRenderSystem : public EngineSystem {
public:
    // Without a picture, only the renderers whose visibility game code asks about are culled.
    explicit HeadlessRenderSystem(bool picture) : m_picture(picture) {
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
                backend::RunCameras(Time::frameCount(), nullptr, m_picture);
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

private:
    bool m_picture;
};

SystemRegistration g_registration(SystemSlot::Render,
                                  [](const EngineOptions& o) -> std::unique_ptr<EngineSystem> {
                                      if (o.window && ScreenInfo().glContext)
                                          return std::make_unique<GlRenderSystem>();
                                      return std::make_unique<HeadlessRenderSystem>(
                                          o.headlessPicture);
                                  });

}  // namespace
}  // namespace jl
