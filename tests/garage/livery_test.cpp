// Liveries in the menu: numbered liveries previewed, bought or earned; gallery pictures worn and
// kept per car; the reset to the car's own paint; the rim colour.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "menu_test_util.h"
#include "platform/color_picker.h"
#include "platform/gallery.h"
#include "platform/log.h"

using namespace menu_test;
using jl::Prefs;

namespace {

// The tests put liveries and pictures on cars through the menu's own methods, then compare the
// texture on the car's body material with the keys in the settings store. A preview changes only
// the material; buying, earning, loading a picture and resetting also change the store. Leaving a
// car and coming back dresses it from the store again, so many tests step away and back to see
// what was really kept. Numbered liveries are compared by texture pointer, pictures by pixel
// colour.
jl::Texture* Livery(int n) {
    return jl::Assets::Load<jl::Texture>(LiveryPath(n));
}

// A small picture file of one colour.
std::string PictureFile(const std::string& name, jl::Color c) {
    // The name is part of the path, so two pictures used in one test need different names or the
    // second overwrites the first.
    const std::string path = ::testing::TempDir() + "jalan_livery_" + name + ".png";
    EXPECT_TRUE(jl::SaveTextureFile(*jl::Texture::Solid(c, 8, 6), path));
    return path;
}

class Liveries : public MenuScene {
protected:
    // Each car has its own material, so a car's paint can be read while another car is shown.
    jl::Material* Body(int car) const { return menu->vehicleMaterial[car]; }
    jl::Texture* Worn(int car) const { return Body(car)->mainTexture; }
    // Hands the menu a finished pick without opening the gallery window. The ASSERT leaves only
    // this helper when the file does not load, and the calling test goes on.
    void Wear(const std::string& path) {
        jl::GalleryPicture picked{path, jl::Texture::LoadFile(path)};
        ASSERT_NE(picked.picture, nullptr);
        menu->ImageLoaded(picked);
    }
    // Steps one car at a time so that each change runs the menu's own code. The number must be a
    // car of the menu: NextCar stays on the last car, so a larger one would loop forever.
    void ShowCar(int car) {
        while (menu->ID < car) menu->NextCar();
        while (menu->ID > car) menu->PrevCar();
    }
};

}  // namespace

TEST_F(Liveries, AFreshStoreWearsLiveryZeroAndOffersNothingForIt) {
    for (int car = 0; car < menu->carCount(); ++car) {
        ShowCar(car);
        EXPECT_EQ(Worn(car), Livery(0)) << car;
    }
    jl::LogCapture cap;
    // The last car is still shown here. It has no stored livery, and that counts as number 0, so
    // asking for 0 is asking for what it already wears.
    menu->PasangLivery(0);
    EXPECT_FALSE(menu->LiveryShop->activeSelf());
    EXPECT_TRUE(cap.Contains("Benar"));
}

TEST_F(Liveries, APreviewShowsTheLiveryAndOffersIt) {
    menu->PasangLivery(7);
    EXPECT_EQ(Worn(0), Livery(7));
    EXPECT_EQ(menu->LiveryNumber, 7);
    EXPECT_EQ(menu->sapi, "Livery/Livery-7");
    EXPECT_TRUE(menu->LiveryShop->activeSelf());
    EXPECT_FALSE(Prefs::HasKey("Livery0"));
    // Going away and back dresses car 0 from the store, which has no Livery0, so number 7 gives
    // way to 0.
    menu->NextCar();
    menu->PrevCar();
    EXPECT_EQ(Worn(0), Livery(0)) << "an unbought preview lasts until the car changes";
}

TEST_F(Liveries, ALiveryCostsMoreThanTwoThousandOfBalance) {
    struct Case {
        int balance;
        bool bought;
        int after;
    };
    // The price is 2000 but the balance must be above it: 2001 buys and leaves 1, while exactly
    // 2000 is refused and stays untouched. A refusal opens the shop instead.
    for (const Case c : {Case{2001, true, 1}, Case{2000, false, 2000}, Case{0, false, 0},
                         Case{50000, true, 48000}}) {
        // The first case buys livery 12; without this the key would still be there when the
        // refused cases check that nothing was stored.
        Prefs::DeleteKey("Livery0");
        menu->Shop->SetActive(false);
        Prefs::SetInt("Currency", c.balance);
        menu->PasangLivery(12);
        menu->BeliLivery();
        EXPECT_EQ(Prefs::GetInt("Currency"), c.after) << c.balance;
        EXPECT_EQ(Prefs::HasKey("Livery0"), c.bought) << c.balance;
        EXPECT_EQ(menu->Shop->activeSelf(), !c.bought) << c.balance;
        if (c.bought) {
            EXPECT_EQ(Prefs::GetInt("Livery0"), 12);
        }
        EXPECT_TRUE(menu->LiveryShop->activeSelf()) << "the offer stays after a purchase";
    }
}

TEST_F(Liveries, AGalleryPictureIsKeptPerCarUntilANumberedLiveryReplacesIt) {
    const std::string red = PictureFile("red", {1, 0, 0, 1});
    const std::string blue = PictureFile("blue", {0, 0, 1, 1});
    Wear(red);
    EXPECT_EQ(Prefs::GetString("Gambar0"), red);
    EXPECT_FALSE(Prefs::HasKey("Livery0")) << "free, and the numbered livery is left alone";
    EXPECT_EQ(Worn(0)->GetPixel(0, 0), jl::Color(1, 0, 0, 1));
    menu->NextCar();
    Wear(blue);
    EXPECT_EQ(Prefs::GetString("Gambar1"), blue);
    menu->PrevCar();  // back to car 0: its own picture again
    EXPECT_EQ(Worn(0)->GetPixel(0, 0), jl::Color(1, 0, 0, 1));
    // Car 1 is no longer shown, yet its material keeps the blue picture.
    EXPECT_EQ(Worn(1)->GetPixel(0, 0), jl::Color(0, 0, 1, 1));

    menu->PasangLivery(0);  // the stored number: nothing offered, the picture stays stored
    EXPECT_FALSE(menu->LiveryShop->activeSelf());
    EXPECT_EQ(Prefs::GetString("Gambar0"), red);

    // Enough for the 2000 the livery costs. It is the purchase that deletes Gambar0; the preview
    // of number 0 above left it in place.
    Prefs::SetInt("Currency", 5000);
    menu->PasangLivery(3);
    menu->BeliLivery();
    EXPECT_FALSE(Prefs::HasKey("Gambar0"));
    EXPECT_EQ(Prefs::GetString("Gambar1"), blue);
    menu->NextCar();
    menu->PrevCar();
    EXPECT_EQ(Worn(0), Livery(3));

    ShowCar(1);  // an earned livery removes the picture too
    menu->PasangLivery(5);
    menu->AdsLivery();
    AfterAdvert();
    EXPECT_FALSE(Prefs::HasKey("Gambar1"));
    EXPECT_EQ(Prefs::GetInt("Livery1"), 5);
}

TEST_F(Liveries, APictureThatIsGoneGivesWayToTheNumberedLivery) {
    const std::string gone = ::testing::TempDir() + "jalan_livery_deleted.png";
    // Clears a file left by an earlier run; removing one that does not exist is no error.
    std::filesystem::remove(gone);
    Prefs::SetString("Gambar2", gone);
    Prefs::SetInt("Livery2", 4);
    jl::LogCapture cap;
    ShowCar(2);
    EXPECT_EQ(Worn(2), Livery(4));
    EXPECT_FALSE(Prefs::HasKey("Gambar2")) << "the store no longer names a missing file";
    EXPECT_TRUE(cap.Contains("menu: car 2's livery picture '" + gone + "' is gone"));
}

TEST_F(Liveries, TheResetPutsTheCarsOwnPaintOnUntilTheNextChange) {
    Wear(PictureFile("green", {0, 1, 0, 1}));
    // With 8 stored, the check for 0 below shows that the reset writes over a bought livery as
    // well as dropping the picture.
    Prefs::SetInt("Livery0", 8);
    menu->ResetLivery();
    EXPECT_EQ(Worn(0), menu->vehicleLivery[0]);
    EXPECT_EQ(Prefs::GetInt("Livery0"), 0);
    EXPECT_FALSE(Prefs::HasKey("Gambar0"));
    // The reset stores number 0 and not the car's own paint, so the next visit to the car puts on
    // Livery-0.
    menu->NextCar();
    menu->PrevCar();
    EXPECT_EQ(Worn(0), Livery(0));
}

TEST_F(Liveries, TheGalleryButtonPicksAPictureFromThePicturesFolder) {
    const std::string folder = ::testing::TempDir() + "jalan_pictures_menu";
    std::filesystem::create_directories(folder);
    const std::string picture = folder + "/holiday.png";
    ASSERT_TRUE(jl::SaveTextureFile(*jl::Texture::Solid({1, 1, 0, 1}, 16, 16), picture));
    // The variable is set only around this call, so the gallery has to take its folder while
    // opening, not in a later frame.
    setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    menu->CariGambarBody();
    unsetenv("XDG_PICTURES_DIR");
    jl::GalleryPicker* gallery = menu->gallery;
    ASSERT_TRUE(gallery->isOpen());
    EXPECT_TRUE(jl::test::Named("GalleryWindow")->activeSelf());
    // Thumbnails and the picked file arrive after some frames, so this steps until the condition
    // holds. The limit is 20 seconds of real time, not game time; when it passes, the checks after
    // the call fail instead of the test hanging.
    auto stepUntil = [this](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            run.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    stepUntil([&] { return gallery->thumbnails() == 1; });
    ASSERT_EQ(gallery->thumbnails(), 1);
    jl::LogCapture cap;
    gallery->Pick(0);
    stepUntil([&] { return !gallery->isOpen(); });
    EXPECT_FALSE(jl::test::Named("GalleryWindow")->activeSelf());
    EXPECT_EQ(Prefs::GetString("Gambar0"), picture);
    EXPECT_TRUE(cap.Contains("The image has succesfully loaded!"));
    EXPECT_EQ(Worn(0)->GetPixel(3, 3), jl::Color(1, 1, 0, 1));
}

TEST_F(Liveries, TheRimColourFollowsThePickerForTheShownCar) {
    menu->StartPaint();
    menu->StartPaint();  // a second listener sets the same colour
    menu->picker->SetValue({1, 0, 0, 1});
    EXPECT_EQ(menu->vehicleRims[0]->color, jl::Color(1, 0, 0, 1));
    // StartPaint is not called again for car 1: the listener finds the shown car when the colour
    // changes, so green goes to car 1 and car 0 stays red.
    menu->NextCar();
    menu->picker->SetValue({0, 1, 0, 1});
    EXPECT_EQ(menu->vehicleRims[1]->color, jl::Color(0, 1, 0, 1));
    EXPECT_EQ(menu->vehicleRims[0]->color, jl::Color(1, 0, 0, 1));
    EXPECT_EQ(StoredKeys().count("Rim0"), 0u) << "nothing is stored";
}
