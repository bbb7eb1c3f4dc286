// Screenshots through the real renderer on SDL's offscreen driver and the saver's worker: file
// names, the interface hidden in the picture, the album in Pictures, no file written over, the
// "DENIED" path, the console, the PNG capture and its flash. Pictures and the data folder point
// at scratch folders (XDG_PICTURES_DIR, XDG_DATA_HOME) for each test.
#include "media/screen_shot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "gl/gl_fixture.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screenshot_saver.h"
#include "platform/time.h"
#include "support/scene_text.h"

using namespace jl;
namespace fs = std::filesystem;

namespace {

// std::tm counts years from 1900 and months from 0, so February 2025 is stored as 125 and 1.
// Weekday and day of the year stay zero, which is enough for names made of date and time.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception. The names
    // are sorted afterwards because the listing order is unspecified.
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A test calls Start for the window, MakeShooter for the scene, then asks for a picture and steps
// frames until the saver reports. The grab, the worker's writing and the report happen at
// different times, so files and texts are checked after Finish or StepUntil.
class Screenshots : public jl::testing::GlTest {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("jalan_shots_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Only the data folder is made here; the Pictures folder is left for the saver to create.
        fs::create_directories(root / "data");
        Point("XDG_PICTURES_DIR", root / "Pictures");
        Point("XDG_DATA_HOME", root / "data");
    }
    void TearDown() override {
        // The worker may still be writing below root, so it has to be idle before the folder is
        // deleted and the variables change back.
        ScreenshotSaver::WaitIdle();
        GlTest::TearDown();
        // Runs from front to back, so Point should be called once per name in a test: a second
        // entry would put the scratch path back last. A variable that was unset is stored as an
        // empty string and removed again here.
        for (const auto& [name, old] : saved)
            old.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), old.c_str(), 1);
        fs::remove_all(root);
    }
    void Point(const std::string& name, const fs::path& to) {
        const char* old = std::getenv(name.c_str());
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        saved.emplace_back(name, old ? old : "");
        setenv(name.c_str(), to.c_str(), 1);
    }
    fs::path Album() const { return root / "Pictures" / "KORA STUDIO"; }
    fs::path Data() const { return root / "data" / "KORA STUDIO" / "Jalan"; }

    // A HUD of one red square under the canvas group `ui`, and the screenshot components.
    ScreenShot* MakeShooter(bool hideGUI) {
        // The red square lies in the middle of the 320 by 240 canvas and is 100 units wide, so
        // pixel (160, 120) falls inside it and (10, 10) outside; the tests probe these two points.
        // The preview's image starts disabled, and taking a picture enables it.
        test::BuildObjects(R"(
          { "name": "Shots",
            "components": [ { "type": "ScreenShot", "hideGUI": )" + std::string(hideGUI ? "true" : "false") + R"(,
                              "texture": "ui/media/camera", "console": "#console",
                              "ui": "#hud", "screenshot": "#preview" },
                            { "type": "TakeScreenshot", "blink": "ui/media/blink" } ] },
          { "id": "hud", "name": "HUD",
            "components": [ { "type": "Canvas", "referenceResolution": [320, 240] },
                            { "type": "CanvasGroup" } ],
            "children": [
              { "name": "Red", "components": [
                  { "type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [100, 100] },
                  { "type": "Image", "color": [1, 0, 0, 1] } ] },
              { "id": "preview", "name": "Preview", "components": [
                  { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                    "pivot": [0, 0], "sizeDelta": [40, 30] },
                  { "type": "Image", "enabled": false } ] },
              { "id": "console", "name": "Console", "components": [ { "type": "Text" } ] } ] })");
        return test::Named("Shots")->GetComponent<ScreenShot>();
    }
    // Runs frames until the condition holds (the grab is read back once the GPU has copied
    // it, the file is written by the worker), for at most a few seconds.
    template <class F>
    void StepUntil(F done) {
        // The limit is in real time, so a lost report ends in a failure and not in a hang. The
        // condition is asked again after the loop, so it must not change anything when called.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            run->Step(1);
            ScreenshotSaver::WaitIdle();
        }
        EXPECT_TRUE(done()) << "the saver did not report in time";
    }
    // Until the saver has said "saved" count more times.
    void Finish(int count = 1) {
        // Counts reports that arrive from now on, so it must be called after the request and
        // before any frame is stepped. Both "saved" callbacks count, the one for screenshots and
        // the one for images.
        int seen = 0;
        const int id = ScreenshotSaver::Subscribe(
            {{}, [&](const std::string&) { ++seen; }, [&](const std::string&) { ++seen; }});
        StepUntil([&] { return seen >= count; });
        // The callbacks hold a reference to the local counter, so they must be gone before this
        // method returns.
        ScreenshotSaver::Unsubscribe(id);
    }

    fs::path root;
    std::vector<std::pair<std::string, std::string>> saved;
};

}  // namespace

TEST(ScreenshotNames, FollowTheirFormatsOnTheLocalClock) {
    struct Case {
        std::tm at;
        std::string png, kora;
    };
    // The PNG name uses the 24-hour clock and the KORA name the 12-hour one without a marker:
    // 21:05:07 becomes 21-05-07 in the first and 09-05-07 in the second, the same as in the
    // morning, and half past midnight becomes 12-30-00.
    const Case cases[] = {
        {At(2025, 2, 3, 9, 5, 7), "Screenshot03-02-2025-09-05-07.png", "KORA_09-05-07_03-02-25.jpg"},
        {At(2025, 2, 3, 21, 5, 7), "Screenshot03-02-2025-21-05-07.png", "KORA_09-05-07_03-02-25.jpg"},
        {At(1999, 12, 31, 0, 30, 0), "Screenshot31-12-1999-00-30-00.png", "KORA_12-30-00_31-12-99.jpg"},
        {At(2030, 7, 1, 12, 0, 59), "Screenshot01-07-2030-12-00-59.png", "KORA_12-00-59_01-07-30.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenshotPngName(c.at), c.png);
        EXPECT_EQ(ScreenshotSaver::FileName("KORA", c.at, "jpeg"), c.kora);
    }
    EXPECT_EQ(ScreenshotSaver::FileName("KORA", At(2025, 2, 3, 9, 5, 7), "png"),
              "KORA_09-05-07_03-02-25.png");
    EXPECT_EQ(ScreenshotSaver::FileName("KORA", At(2025, 2, 3, 9, 5, 7), "JPG"),
              "KORA_09-05-07_03-02-25.jpg") << "any type but png is a JPEG";
}

TEST_F(Screenshots, TheInterfaceIsHiddenInThePictureOnlyWhenAsked) {
    // Each round has its own engine, from Start to the reset at the end, so the second does not
    // inherit a hidden interface or a filled preview.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hideGUI" : "shown");
        Start();
        ScreenShot* shooter = MakeShooter(hide);
        run->Step(1);
        std::shared_ptr<Texture> taken;
        const int id = ScreenshotSaver::Subscribe({[&](const auto& t) { taken = t; }, {}, {}});
        shooter->OnSaveScreenshotPress();
        // No frame has run since the press: the interface must be hidden at once, so that the next
        // frame drawn, the one to be grabbed, lacks it.
        EXPECT_EQ(shooter->ui->alpha, hide ? 0.0f : 1.0f);
        run->Step(1);
        EXPECT_EQ(shooter->ui->alpha, hide ? 0.0f : 1.0f) << "until the picture is handed over";
        StepUntil([&] { return taken != nullptr; });
        // Comes before the ASSERT, which leaves the function on failure and would otherwise leave
        // behind a callback that refers to a dead local.
        ScreenshotSaver::Unsubscribe(id);
        ASSERT_NE(taken, nullptr);
        const Color middle = taken->GetPixel(160, 120);
        // The square belongs to the interface, so the middle is red exactly when the interface was
        // not hidden.
        EXPECT_EQ(jl::testing::Reddish(middle), !hide) << glm::to_string(middle);
        EXPECT_EQ(shooter->ui->alpha, 1.0f) << "the interface is back after the grab";
        EXPECT_TRUE(shooter->screenshot->enabled());
        EXPECT_EQ(shooter->screenshot->sprite, taken.get()) << "the preview shows the picture";
        ScreenshotSaver::WaitIdle();
        // A new frame drawn after the grab, to check what the player sees, apart from what the
        // picture holds.
        const std::unique_ptr<Texture> after = Frame();
        EXPECT_TRUE(jl::testing::Reddish(after->GetPixel(160, 120))) << "and on screen";
        // Ends the engine and its scene, so `shooter` must not be used after this line.
        run.reset();
    }
}

TEST_F(Screenshots, TheJpegGoesIntoTheAlbumAndGalleryRemembersIt) {
    Start();
    ScreenShot* shooter = MakeShooter(true);
    run->Step(1);
    // Hides the fixture's `saved`, the list of old environment values, for the rest of this test.
    std::vector<std::string> saved;
    const int id = ScreenshotSaver::Subscribe({{}, [&](const std::string& p) { saved.push_back(p); }, {}});
    shooter->OnSaveScreenshotPress();
    Finish();
    ScreenshotSaver::Unsubscribe(id);
    ASSERT_EQ(saved.size(), 1u);
    const std::vector<std::string> files = FilesIn(Album());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(saved[0], (Album() / files[0]).string());
    EXPECT_TRUE(files[0].starts_with("KORA_") && files[0].ends_with(".jpg")) << files[0];
    EXPECT_EQ(Prefs::GetString("Gallery"), saved[0]);
    // Each message is added with a line break in front, so the first one in an empty console
    // starts with "\n".
    EXPECT_EQ(shooter->console->text, "\nScreenshot saving to " + saved[0]);
    std::unique_ptr<Texture> picture = Texture::LoadFile(saved[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 240);
}

TEST_F(Screenshots, ANameInUseIsNeverWrittenOver) {
    Start();
    fs::create_directories(Album());
    std::ofstream(Album() / "KORA_shot.jpg") << "an older picture";
    auto image = std::make_shared<Texture>(*Texture::Solid({0, 0, 1, 1}, 64, 48));
    std::vector<std::string> saved;
    // The third callback reports images handed to SaveImage; screenshots report through the second
    // one.
    const int id = ScreenshotSaver::Subscribe({{}, {}, [&](const std::string& p) { saved.push_back(p); }});
    // Both saves ask for a name that is taken: the first ends up as KORA_shot_2.jpg, and the
    // second, finding that in use too, as KORA_shot_3.jpg.
    for (int i = 0; i < 2; ++i) ScreenshotSaver::SaveImage(image, "KORA STUDIO", "KORA_shot.jpg");
    Finish(2);
    ScreenshotSaver::Unsubscribe(id);
    EXPECT_EQ(FilesIn(Album()),
              (std::vector<std::string>{"KORA_shot.jpg", "KORA_shot_2.jpg", "KORA_shot_3.jpg"}));
    std::ifstream old(Album() / "KORA_shot.jpg");
    // The list of names alone would not show an overwrite, so the old file's content is compared
    // as well.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an older picture");
    EXPECT_EQ(saved, (std::vector<std::string>{(Album() / "KORA_shot_2.jpg").string(),
                                               (Album() / "KORA_shot_3.jpg").string()}));
}

TEST_F(Screenshots, AnUnwritableAlbumReportsDeniedAndKeepsThePictureElsewhere) {
    fs::create_directories(root / "blocked");
    std::ofstream(root / "blocked" / "file") << "a file where a folder should be";
    struct Case {
        const char* label;
        fs::path pictures;
        bool skipAsRoot;  // the superuser writes into read-only folders anyway
    };
    fs::create_directories(root / "readonly" / "KORA STUDIO");
    // The album exists here but its owner may not write into it, so making the folder succeeds and
    // creating the file is what fails.
    fs::permissions(root / "readonly" / "KORA STUDIO", fs::perms::owner_read | fs::perms::owner_exec);
    const Case cases[] = {{"under a file", root / "blocked" / "file", false},
                          {"the kernel's read-only folder", "/sys", false},
                          {"read-only", root / "readonly", true}};
    Start();
    ScreenShot* shooter = MakeShooter(false);
    run->Step(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.skipAsRoot && ::geteuid() == 0) continue;
        // Set directly and not through Point, which would record the scratch path as an old value;
        // the entry from SetUp already restores the real one.
        setenv("XDG_PICTURES_DIR", c.pictures.c_str(), 1);
        // A known earlier path, so that a failed save which cleared or replaced the key would
        // show.
        Prefs::SetString("Gallery", "/earlier/KORA_old.jpg");
        shooter->console->text.clear();
        LogCapture cap;
        shooter->OnSaveScreenshotPress();
        // A refused save still reports, with "DENIED" in place of the path, so the wait ends here
        // as it does after a success.
        Finish();
        EXPECT_EQ(shooter->console->text, "\nScreenshot saving to DENIED");
        EXPECT_EQ(Prefs::GetString("Gallery"), "/earlier/KORA_old.jpg") << "the last good path stays";
        EXPECT_TRUE(cap.Contains("kept as " + Data().string())) << "the log says where it went";
    }
    fs::permissions(root / "readonly" / "KORA STUDIO", fs::perms::owner_all);
    EXPECT_FALSE(FilesIn(Data()).empty()) << "nothing is lost";
}

TEST_F(Screenshots, TheConsoleKeepsItsLastLinesAndImageSavedNamesTheTexture) {
    Start();
    ScreenShot* shooter = MakeShooter(false);
    run->Step(1);
    // Calls the handler directly, without the saver, so no picture is taken and the paths need not
    // exist.
    for (int i = 0; i < 30; ++i) shooter->ScreenshotSaved("/pictures/" + std::to_string(i) + ".jpg");
    shooter->ImageSaved("/pictures/last.jpg");
    const std::string& text = shooter->console->text;
    // The text holds one line break fewer than lines, hence the + 1.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, ScreenShot::kConsoleLines);
    // "camera" is the last part of the texture path "ui/media/camera" given in the scene.
    EXPECT_TRUE(text.ends_with("\ncamera finished saving to /pictures/last.jpg")) << text;
    EXPECT_NE(text.find("Screenshot saving to /pictures/29.jpg"), std::string::npos);
    // Messages 19 to 29 and the image line make twelve, so a console that kept more than twelve
    // lines would still show number 18 and fail here.
    EXPECT_EQ(text.find("/pictures/18.jpg"), std::string::npos) << "older lines are gone";
}

TEST_F(Screenshots, APngGoesIntoTheDataFolderThenTheScreenFlashes) {
    Start();
    MakeShooter(false);
    run->Step(1);
    auto* taker = test::Named("Shots")->GetComponent<TakeScreenshot>();
    taker->TakeAShot();
    taker->TakeAShot();  // the same second: a second file, not the first written over
    // No frame has run since the two calls. A flash made right away would be drawn into the very
    // frame that is to be saved.
    EXPECT_EQ(test::Named("ScreenFlash"), nullptr) << "the flash comes after the grab";
    run->Step(1);
    ASSERT_NE(test::Named("ScreenFlash"), nullptr);
    const std::unique_ptr<Texture> flashing = Frame();
    // The green channel tells white from the dark background, and a red pixel would not pass for a
    // flash either.
    EXPECT_GT(flashing->GetPixel(10, 10).y, 0.5f) << "white over the dark screen";
    StepUntil([&] { return FilesIn(Data()).size() == 2; });
    ScreenshotSaver::WaitIdle();  // a file is there from its first byte: wait for its last
    // Both pictures are checked, since the second shot could have caught the flash of the first.
    for (const std::string& f : FilesIn(Data())) {
        EXPECT_TRUE(f.starts_with("Screenshot") && f.ends_with(".png")) << f;
        std::unique_ptr<Texture> picture = Texture::LoadFile((Data() / f).string());
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(jl::testing::Reddish(picture->GetPixel(160, 120))) << "no flash in it";
        EXPECT_LT(picture->GetPixel(10, 10).y, 0.3f) << "no flash in it";
    }
    // Half a second of game time is enough for the flash to run out and its object to go.
    run->StepSeconds(0.5f);
    EXPECT_EQ(test::Named("ScreenFlash"), nullptr) << "it removes itself";
}

// There is no picture to hand over here, so the interface must be restored on the failing path
// too; otherwise one press would leave it invisible for good.
TEST(ScreenshotsHeadless, WithoutAWindowTheInterfaceStillComesBack) {
    HeadlessRunner run(1.0f / 60);
    test::BuildObjects(R"(
      { "name": "Shots", "components": [ { "type": "ScreenShot", "hideGUI": true, "ui": "#hud" } ] },
      { "id": "hud", "name": "HUD", "components": [ { "type": "Canvas" }, { "type": "CanvasGroup" } ] })");
    auto* shooter = test::Named("Shots")->GetComponent<ScreenShot>();
    LogCapture cap;
    shooter->OnSaveScreenshotPress();
    EXPECT_EQ(shooter->ui->alpha, 0.0f);
    run.Step(2);
    EXPECT_EQ(shooter->ui->alpha, 1.0f);
    EXPECT_TRUE(cap.Contains("no window to capture"));
}
