// Visibility answers (with a window and headless), draw distance, camera hooks, and screen
// capture to PNG and JPEG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gl_fixture.h"
#include "platform/log.h"
#include "platform/time.h"

using namespace jl;
using namespace jl::testing;

namespace {

// Checks which renderers count as visible after a frame, and what a screen capture hands back. The
// visibility tests run once with a window and once headless: they place boxes around a camera,
// step one frame, then read the answers, which change only with a rendered frame. The capture
// tests queue a request, step the frame that completes it, and read the file or the callback's
// result.
Renderer* BoxAt(Vec3 p, int layer = 0) {
    static const std::unique_ptr<Mesh> box = Mesh::Box();
    GameObject* o = GameObject::Create("box");
    o->SetLayer(layer);
    o->transform().SetPosition(p);
    o->AddComponent<MeshFilter>()->mesh = box.get();
    return o->AddComponent<MeshRenderer>();
}

class Visibility : public ::testing::TestWithParam<bool> {
protected:
    // The runner is built here rather than as a plain member because the parameter picks its kind:
    // true opens a window and skips the test without a GL context, false stays headless.
    void SetUp() override {
        if (GetParam()) {
            run.emplace(1.0f / 60.0f, WindowOptions());
            if (!ScreenInfo().glContext)
                GTEST_SKIP() << "no OpenGL context";
        } else {
            run.emplace(1.0f / 60.0f);
        }
    }
    // The quality level outlives the runner, so a test that raises it to 3 would otherwise change
    // the draw distance for the next one.
    void TearDown() override { Application::SetQualityLevel(2); }
    std::optional<HeadlessRunner> run;
};

TEST_P(Visibility, OnlyWhatSomeCameraDrewInTheLastFrameIsVisible) {
    Renderer* front = BoxAt({0, 0, 10});
    Renderer* behind = BoxAt({0, 0, -10});
    Renderer* far = BoxAt({0, 0, 850});
    far->transform().SetLocalScale(Vec3(40));  // big enough to be drawn that far away
    Renderer* masked = BoxAt({2, 0, 10}, 5);
    Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
    // Clears bit 5 only. The masked box stands inside the view, so its layer alone hides it.
    cam->cullingMask = ~(1 << 5);
    EXPECT_FALSE(front->isVisible());  // nothing rendered yet

    run->Step(1);
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(far->isVisible());  // past the medium preset's 600 m draw distance
    EXPECT_FALSE(masked->isVisible());

    // At 850 m the far box lies between the two draw distances, 600 and 1000, so the same box
    // turns visible without moving.
    Application::SetQualityLevel(3);              // 1000 m
    front->transform().SetPosition({0, 0, -20});  // now behind the camera
    run->Step(1);
    EXPECT_TRUE(far->isVisible());
    EXPECT_FALSE(front->isVisible());

    cam->SetEnabled(false);  // no camera: nothing is visible any more
    run->Step(1);
    EXPECT_FALSE(far->isVisible());
}

TEST_P(Visibility, CameraHooksRunInOrderAroundCulling) {
    Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
    Renderer* box = BoxAt({0, 0, 10});
    std::vector<std::string> calls;
    // Turning the camera round before culling hides the box: culling uses what the hook set.
    cam->onPreCull = [&](Camera& c) {
        calls.push_back("PreCull");
        // The camera now looks along -z from the origin, which leaves the box at z = 10 behind it.
        c.SetWorldToCameraMatrix(glm::inverse(TRS({0, 0, 0}, Euler(0, 180, 0), Vec3(1))));
    };
    cam->onPreRender = [&](Camera&) { calls.push_back("PreRender"); };
    cam->onPostRender = [&](Camera&) { calls.push_back("PostRender"); };
    run->Step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"PreCull", "PreRender", "PostRender"}));
    EXPECT_FALSE(box->isVisible());
    // The hook goes first: left in place, it would set the turned matrix again in the next frame
    // and undo the reset below.
    cam->onPreCull = nullptr;
    cam->ResetWorldToCameraMatrix();
    run->Step(1);
    EXPECT_TRUE(box->isVisible());
}

INSTANTIATE_TEST_SUITE_P(WindowAndHeadless, Visibility, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Window" : "Headless"; });

using Capture = GlTest;

TEST_F(Capture, SavesPngAndJpegOfTheFrameByExtension) {
    Start(160, 120);
    Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->clearFlags = ClearFlags::SolidColor;
    cam->backgroundColor = {0.8f, 0.1f, 0.1f, 1};
    const auto dir =
        std::filesystem::temp_directory_path() / ("jalan_capture_" + std::to_string(getpid()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    std::filesystem::create_directories(dir);
    // The upper-case name checks that the extension is matched whatever its case.
    for (const char* name : {"shot.png", "shot.jpg", "SHOT.JPEG"}) {
        const std::string path = (dir / name).string();
        std::optional<bool> done;
        // The callback writes to a local of this pass of the loop, so it has to run within the
        // step below.
        CaptureScreenshot(path, [&](bool ok) { done = ok; });
        EXPECT_FALSE(done.has_value());  // at the end of the frame, not at once
        run->Step(1);
        ASSERT_TRUE(done.has_value()) << name;
        EXPECT_TRUE(*done) << name;
        std::ifstream in(path, std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        const bool png = std::string(name).ends_with(".png");
        // A PNG file starts with byte 0x89 and a JPEG with 0xFF. An unreadable file leaves the
        // zeros, which match neither.
        EXPECT_EQ(static_cast<unsigned char>(magic[0]), png ? 0x89 : 0xFF) << name;
        auto t = Texture::LoadFile(path);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->width, 160);
        EXPECT_EQ(t->height, 120);
        // PNG is lossless, so only rounding to 8 bits needs room; JPEG compression shifts colours
        // more.
        EXPECT_TRUE(Near(t->GetPixel(80, 60), {0.8f, 0.1f, 0.1f, 1}, png ? 0.01f : 0.06f)) << name;
    }
    LogCapture cap;
    std::optional<bool> done;
    // The "missing" directory was never created, so the write fails: the callback still runs, with
    // false, and one line is logged.
    CaptureScreenshot((dir / "missing" / "x.png").string(), [&](bool ok) { done = ok; });
    run->Step(1);
    EXPECT_EQ(done, std::optional<bool>(false));
    EXPECT_EQ(cap.Count("x.png"), 1);
    std::filesystem::remove_all(dir);
}

TEST(CaptureHeadless, ReportsFailureWithOneLogLine) {
    HeadlessRunner run;
    LogCapture cap;
    std::optional<bool> done;
    // Starts non-null, so the null found later must have come from the callback.
    std::unique_ptr<Texture> grabbed = Texture::Solid({1, 1, 1, 1});
    bool grabCalled = false;
    CaptureScreenshot("/tmp/never.png", [&](bool ok) { done = ok; });
    CaptureScreenshotTexture([&](std::unique_ptr<Texture> t) {
        grabCalled = true;
        grabbed = std::move(t);
    });
    // One step completes both requests; each callback runs even though a headless run has no
    // picture to give.
    run.Step(1);
    EXPECT_EQ(done, std::optional<bool>(false));
    EXPECT_TRUE(grabCalled);
    EXPECT_EQ(grabbed, nullptr);
    EXPECT_EQ(cap.Count("/tmp/never.png"), 1);
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}

}  // namespace
