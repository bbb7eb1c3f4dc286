// The gallery picker: which files it lists, thumbnails decoded off the frame loop, a message for
// pictures it cannot show, picking by touch, scrolling, and the Pictures folder of a desktop.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gallery.h"
#include "support/picture_folder.h"
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;

namespace {

// The window starts inactive, so the tests can see Open show it and a pick or Close hide it. The
// message takes no raycasts and so cannot catch a touch meant for a thumbnail.
const char* kScene = R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "window", "name": "Window", "active": false, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
         "children": [
            {"id": "grid", "name": "Grid", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [100, 120], "sizeDelta": [1000, 500]},
                {"type": "GalleryPicker", "window": "#window", "message": "#message"}]},
            {"id": "message", "name": "Message",
             "components": [{"type": "Text", "raycastTarget": false}]}]}]}]})";

class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<GameObject*> roots;
        ASSERT_TRUE(BuildFromText(run.world(), kScene, "gallery.json", roots));
        for (GameObject* r : roots) run.world().Activate(*r);
        picker = Named(run.world(), "Grid")->GetComponent<GalleryPicker>();
        message = Named(run.world(), "Message")->GetComponent<Text>();
        // A folder per test: the test runner runs tests side by side.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = test::MakePictureFolder(::testing::TempDir() + "jalan_gallery_" + name, 120);
    }
    void Open() {
        // The picture is moved out of the callback's argument, so it outlives the call and the
        // test can compare its pixels.
        picker->Open([this](GalleryPicture& p) {
            ++picks;
            picked = p.path;
            picture = std::move(p.picture);
        }, folder.path);
    }
    // Frames until `done` (at most 20 s): the decoding thread works at its own pace.
    template <class F>
    void StepUntil(F done) {
        // Real time, not frames, sets the limit, because the decoding thread does not follow the
        // runner's fixed step. The short sleep in the loop leaves it room to work.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            run.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more frame after the condition holds or time runs out, so what became ready last
        // also reaches the screen.
        run.Step(1);
    }
    void Fill() {
        StepUntil([this] { return !picker->busy(); });
        // StepUntil returns in silence at its time limit; this turns a decoder that never finished
        // into a failure.
        ASSERT_FALSE(picker->busy());
    }
    // Cells are numbered like the sorted listing, so cell 2 shows the picture at index 2.
    Vec2 Centre(int cell) const {
        const Rect r = picker->CellRect(cell);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    HeadlessRunner run{1 / 60.f};
    GalleryPicker* picker = nullptr;
    Text* message = nullptr;
    test::PictureFolder folder;
    int picks = 0;
    std::string picked;
    std::unique_ptr<Texture> picture;
};

}  // namespace

TEST_F(Gallery, ListsPicturesOfTheFolderAndItsSubfoldersOneLevelDown) {
    // The refused files are in the list too: listing does not judge whether a picture can be
    // decoded, that comes with the thumbnails.
    std::vector<std::string> listed = GalleryPicker::ListPictures(folder.path, 100);
    std::vector<std::string> expected = folder.good;
    // The refused names are bare file names while the good ones are full paths, so the folder is
    // put in front before sorting.
    for (const std::string& name : folder.refused) expected.push_back(folder.path + "/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(GalleryPicker::ListPictures(folder.path, 4).size(), 4u);
    EXPECT_TRUE(GalleryPicker::ListPictures(folder.path + "/missing", 100).empty());
}

TEST_F(Gallery, TenPicturesGiveSevenThumbnailsAndAMessageForTheOthers) {
    LogCapture cap;
    Open();
    EXPECT_TRUE(Named(run.world(), "Window")->activeSelf());
    // The count is known straight after Open, before any thumbnail has been waited for.
    EXPECT_EQ(picker->listed(), 10);
    Fill();
    EXPECT_EQ(picker->thumbnails(), 7);
    std::vector<std::string> refused = picker->refused();
    // Sorted for the comparison only. The message is checked against the picker's own order, which
    // need not be alphabetical.
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, folder.refused);
    EXPECT_EQ(message->text,
              "3 pictures cannot be shown: " + picker->refused()[0] + ", " +
                  picker->refused()[1] + ", " + picker->refused()[2]);
    EXPECT_TRUE(cap.Contains("20000x2 pixels is refused"));  // one line per picture, naming it
    EXPECT_TRUE(cap.Contains("broken.jpg"));
    EXPECT_EQ(picks, 0);
}

TEST_F(Gallery, ATouchOnAThumbnailHandsOverThePathAndThePictureOnce) {
    Open();
    Fill();
    const int cell = 2;  // the listing is sorted by path
    const std::string expected = GalleryPicker::ListPictures(folder.path, 100)[cell];
    Down(0, Centre(cell));
    run.Step(1);
    Up(0, Centre(cell));
    run.Step(1);
    // The picture itself arrives some frames after the tap, so the test waits for the callback and
    // not for a fixed number of frames.
    StepUntil([this] { return picks > 0; });
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(picked, expected);
    ASSERT_NE(picture, nullptr);
    const std::unique_ptr<Texture> file = Texture::LoadFile(expected);
    // Compared with the file loaded directly, which shows that the caller gets the picture and not
    // its thumbnail.
    EXPECT_EQ(picture->width, file->width);
    EXPECT_EQ(picture->GetPixel(5, 5), file->GetPixel(5, 5));
    EXPECT_FALSE(Named(run.world(), "Window")->activeSelf()) << "closed after the pick";
    // Some idle frames, to show that the callback does not come a second time.
    run.Step(5);
    EXPECT_EQ(picks, 1);
}

TEST_F(Gallery, AnUnreadablePictureSaysSoAndChangesNothing) {
    Open();
    Fill();
    const std::vector<std::string> listed = GalleryPicker::ListPictures(folder.path, 100);
    const int broken = int(std::find(listed.begin(), listed.end(), folder.path + "/broken.jpg") -
                           listed.begin());
    // Already refused while the thumbnails were made, so the message is there within a few frames
    // and the window stays open for another choice.
    picker->Pick(broken);
    run.Step(3);
    EXPECT_EQ(message->text, "broken.jpg cannot be read");
    EXPECT_TRUE(picker->isOpen());
    // A picture deleted after its thumbnail was made.
    std::filesystem::remove(listed[0]);
    // This one has a good thumbnail, so the failure shows up only when the file is read again for
    // the pick. It must end in a message too, with no callback.
    picker->Pick(0);
    StepUntil([this] { return !picker->busy(); });
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(picker->isOpen());
    EXPECT_NE(message->text.find("cannot be read"), std::string::npos);
}

TEST_F(Gallery, CancelClosesWithoutCallingBack) {
    Open();
    picker->Close();  // while thumbnails are still being decoded
    // Time for results still on their way to arrive; they must neither call back nor open the
    // window again.
    run.Step(30);
    EXPECT_FALSE(Named(run.world(), "Window")->activeSelf());
    EXPECT_EQ(picks, 0);
    EXPECT_FALSE(picker->busy());
}

TEST_F(Gallery, APictureLargerThanTheLimitIsScaledDownForTheCar) {
    test::Ramp(10, 0);
    const std::unique_ptr<Texture> big = test::Ramp(3000, 1);
    const std::unique_ptr<Texture> small = GalleryPicker::ScaledDown(*big, 2048);
    // The longer side comes down to the limit and the shape is kept: 2048 × 1536 is 4:3.
    EXPECT_EQ(small->width, 2048);
    EXPECT_EQ(small->height, 1536);
    // A limit above the picture's size leaves the width at 2048; nothing is scaled up.
    EXPECT_EQ(GalleryPicker::ScaledDown(*small, 4096)->width, 2048);
    // A box filter: the average of what it covers.
    Texture checker;
    checker.width = checker.height = 4;
    checker.pixels.resize(64);
    // Adding the row number i / 4 shifts each row by one, which makes a checkerboard: pixels 0 and
    // 5 are 0, pixels 1 and 4 are 255.
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) checker.pixels[i * 4 + c] = ((i + i / 4) % 2) ? 255 : 0;
    const std::unique_ptr<Texture> grey = GalleryPicker::ScaledDown(checker, 2);
    // Each 2 × 2 block holds two pixels of 255 and two of 0; 510 / 4 is 127.5, rounded up to 128.
    EXPECT_EQ(grey->pixels[0], 128);
}

TEST_F(Gallery, ADragScrollsAManyRowedGrid) {
    // Enough rows to reach past the 500-unit grid by at least the 300 the drag scrolls. Counting
    // from 100 keeps the numbers at three digits, so sorting by path keeps their order.
    for (int i = 0; i < 30; ++i)
        SaveTextureFile(*test::Ramp(32, i), folder.path + "/many_" + std::to_string(100 + i) + ".png");
    Open();
    Fill();
    EXPECT_EQ(picker->scroll(), 0);
    const Vec2 at = Centre(0);
    Down(0, at);
    run.Step(1);
    // Ten moves of 30 pixels, one a frame, as a finger would make them; the scroll must match the
    // 300 in total to within a pixel.
    for (int i = 1; i <= 10; ++i) {
        MoveTo(0, at + Vec2(0, 30.0f * i));
        run.Step(1);
    }
    Up(0, at + Vec2(0, 300));
    run.Step(1);
    EXPECT_NEAR(picker->scroll(), 300, 1) << "the grid follows the finger up";
    EXPECT_EQ(picks, 0) << "a drag picks nothing";
}

TEST(GalleryFolder, ThePicturesFolderOfADesktop) {
    const std::string config = ::testing::TempDir() + "jalan_xdg_config";
    std::filesystem::create_directories(config);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is looked up.
    std::ofstream(config + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const char* home = std::getenv("HOME");
    // Copied before setenv, which may make the pointer from getenv invalid.
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The variable wins over the file, so it has to be absent for the file's Bilder line to count.
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(GalleryPicker::PicturesFolder(), "/home/tester/Bilder");
    setenv("XDG_PICTURES_DIR", "/media/photos", 1);
    EXPECT_EQ(GalleryPicker::PicturesFolder(), "/media/photos");
    unsetenv("XDG_PICTURES_DIR");
    // A config folder that does not exist leaves neither variable nor file, so the answer falls
    // back to Pictures under HOME.
    setenv("XDG_CONFIG_HOME", (config + "/none").c_str(), 1);
    EXPECT_EQ(GalleryPicker::PicturesFolder(), "/home/tester/Pictures");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}
