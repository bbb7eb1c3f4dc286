// The screenshot saver's preview screen on the headless engine: the ".jpg" pictures of the
// folder of "Gallery", newest first, as thumbnails; one shown large; keys to step and go back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/prefs.h"
#include "platform/screenshot_saver.h"
#include "ui_test_util.h"

using namespace jl;
namespace fs = std::filesystem;

namespace {

// Sets up a temporary album of small pictures and points the "Gallery" setting at one of them,
// then takes both the preview and the album away again.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        // The parent folder is the one cleared, here and in TearDown, as it belongs to this run
        // alone.
        album = fs::temp_directory_path() / ("jalan_preview_" + std::to_string(::getpid())) / "KORA STUDIO";
        fs::remove_all(album.parent_path());
        fs::create_directories(album);
        const auto now = fs::file_time_type::clock::now();
        const char* names[] = {"KORA_old.jpg", "KORA_new.jpg", "KORA_mid.jpg", "Screenshot.png"};
        // The ages follow neither the order of creation nor the alphabet, so only sorting by time
        // gives new, mid, old. The ".png" is the newest of all and would come first if it were not
        // filtered out.
        const int ageMinutes[] = {30, 1, 10, 0};
        for (int i = 0; i < 4; ++i) {
            const fs::path p = album / names[i];
            ASSERT_TRUE(SaveTextureFile(*Texture::Solid({0.2f * i, 0.5f, 0.8f, 1}, 64, 36), p.string()));
            // Has to follow the save, since writing the file sets its time to the present.
            fs::last_write_time(p, now - std::chrono::minutes(ageMinutes[i]));
        }
        Prefs::SetString("Gallery", (album / "KORA_new.jpg").string());
    }
    // The preview is closed, and a frame run, before the pictures it shows are deleted.
    void TearDown() override {
        ScreenshotSaver::HidePreview();
        run.Step(1);
        fs::remove_all(album.parent_path());
    }
    // Returns the file names in the order of the world's object list, so the tests read the
    // display order from it.
    std::vector<std::string> Tiles() const {
        std::vector<std::string> names;
        for (GameObject* o : World::Current().objects())
            if (o->name() == "Tile" && o->activeInHierarchy())
                names.push_back(o->transform().Find("Name")->gameObject().GetComponent<Text>()->text);
        return names;
    }
    // Returns null without reporting a failure, so that tests can also check that something is not
    // on screen.
    GameObject* Active(const std::string& name) const {
        for (GameObject* o : World::Current().objects())
            if (o->name() == name && o->activeInHierarchy()) return o;
        return nullptr;
    }
    // Press and release go into separate frames, so two calls in a row with the same key are two
    // distinct presses.
    void Key(const std::string& key) {
        InputEvents::Push(InputEvent::Key(key, true));
        run.Step(1);
        InputEvents::Push(InputEvent::Key(key, false));
        run.Step(1);
    }
    HeadlessRunner run{1 / 60.f};
    fs::path album;
};

}  // namespace

TEST_F(Preview, ListsTheAlbumsJpegsNewestFirstAndShowsOneLarge) {
    ScreenshotSaver::ShowPreview("KORA STUDIO");
    run.Step(1);
    ASSERT_TRUE(ScreenshotSaver::previewShowing());
    EXPECT_TRUE(UI::KeyboardTaken());
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"KORA_new.jpg", "KORA_mid.jpg", "KORA_old.jpg"}));
    EXPECT_EQ(Active("Title")->GetComponent<Text>()->text, "KORA STUDIO · 3 pictures");
    // Thumbnails are counted only after the saver has finished its work and one more frame has
    // run.
    ScreenshotSaver::WaitIdle();
    run.Step(1);
    int thumbs = 0;
    for (GameObject* o : World::Current().objects())
        if (o->name() == "Picture" && o->activeInHierarchy() && o->GetComponent<Image>()->sprite) {
            EXPECT_LE(o->GetComponent<Image>()->sprite->width, 270);
            ++thumbs;
        }
    EXPECT_EQ(thumbs, 3) << "every thumbnail decoded";

    // Calls the button's first handler directly instead of injecting a touch; Active finds the
    // first tile, which is the newest picture.
    Active("Tile")->GetComponent<Button>()->onClick[0].Invoke();  // the newest
    run.Step(1);
    ASSERT_NE(Active("Viewer"), nullptr);
    EXPECT_EQ(Active("Viewer")->transform().Find("Name")->gameObject().GetComponent<Text>()->text,
              "KORA_new.jpg");
    Key("right");
    EXPECT_EQ(Active("Viewer")->transform().Find("Name")->gameObject().GetComponent<Text>()->text,
              "KORA_mid.jpg");
    // Escape goes back one level at a time: first from the large picture to the grid, then out of
    // the preview, which also gives the keyboard back.
    Key("escape");
    EXPECT_EQ(Active("Viewer"), nullptr) << "back to the grid";
    EXPECT_TRUE(ScreenshotSaver::previewShowing());
    Key("escape");
    EXPECT_FALSE(ScreenshotSaver::previewShowing());
    EXPECT_FALSE(UI::KeyboardTaken());
}

TEST_F(Preview, WithoutAnySavedPictureItShowsTheEmptyAlbum) {
    Prefs::DeleteKey("Gallery");
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string kept = old ? old : "";
    // Without the setting the folder comes from the environment, so it is pointed at one that does
    // not exist; otherwise the pictures of whoever runs the test could appear.
    setenv("XDG_PICTURES_DIR", (album.parent_path() / "none").c_str(), 1);
    ScreenshotSaver::ShowPreview("KORA STUDIO");
    run.Step(1);
    // A variable that was not set before is removed again rather than left behind empty.
    old ? setenv("XDG_PICTURES_DIR", kept.c_str(), 1) : unsetenv("XDG_PICTURES_DIR");
    EXPECT_TRUE(Tiles().empty());
    EXPECT_NE(Active("Empty"), nullptr);
    EXPECT_EQ(Active("Title")->GetComponent<Text>()->text, "KORA STUDIO · 0 pictures");
}
