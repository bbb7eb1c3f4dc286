// The main menu: first-run grants, panels, settings buttons, loading a drive, the overlay fade,
// the maker's pages; the showroom: stepping through the cars, buying, choosing, free money and
// the reset.
#include <cmath>

#include "menu_test_util.h"
#include "platform/adverts.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "scene/config.h"
#include "scene/keuangan.h"

using namespace menu_test;
using jl::Prefs;

namespace {

// The tests press the main menu's buttons by calling MenuManager's methods and read the result
// from the settings store, the panels, the labels and the shown car. Each starts with the menu
// already open on a fresh store; Open builds the menu again on the same store, which shows what
// survives. Panels and store keys change within the call, while key presses, scene loads, the
// overlay fade and the wallet label need frames, so the order of steps and checks matters. This
// list holds the part kinds that the first run grants for each car.
constexpr const char* kKinds[] = {"FrontBumper", "RearBumper", "SideSkirt", "Rims", "Spoiler"};

// Two single keys and five kinds for each of ten cars make 52, with names such as 5Rims0. The
// grants cover ten cars although the menu shows six.
std::set<std::string> FirstRunKeys() {
    std::set<std::string> keys{"FirstRun", "Car0"};
    for (int car = 0; car < 10; ++car)
        for (const char* kind : kKinds) keys.insert(std::to_string(car) + kind + "0");
    return keys;
}

// Tells whether a sound is playing now, not whether one was started by the last call. Tests that
// expect a click first step 30 frames so that an earlier one has ended; without an audio source
// the answer is false.
bool Clicked(const MenuManager* menu) {
    return menu->audioSource && menu->audioSource->isPlaying();
}

class MenuFile : public MenuScene {};

}  // namespace

TEST_F(MenuFile, AFreshStoreGetsTheFirstRunGrantsOnce) {
    std::set<std::string> expected = FirstRunKeys();
    EXPECT_EQ(expected.size(), 52u);
    expected.insert("Currency");  // the first frame's wallet refresh
    EXPECT_EQ(StoredKeys(), expected);
    // A bought car is stored with the same 3, so a granted car and a bought one look alike in the
    // store.
    for (const std::string& key : FirstRunKeys()) EXPECT_EQ(Prefs::GetInt(key), 3) << key;
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    EXPECT_EQ(jl::test::Named("Uang")->GetComponent<jl::Text>()->text, "10,000");
    EXPECT_EQ(jl::test::Named("Judul")->GetComponent<jl::Text>()->text, "JALAN");
    EXPECT_EQ(jl::Application::targetFrameRate(), 60);
    EXPECT_EQ(jl::Application::qualityLevel(), 3);

    // A second menu on the same store grants nothing again.
    Prefs::DeleteKey("5Rims0");
    // Both changes would be undone by a second grant, which would write 5Rims0 again and set Car0
    // back to 3. FirstRun is still stored and prevents it.
    Prefs::SetInt("Car0", 1);
    Open();
    EXPECT_FALSE(Prefs::HasKey("5Rims0"));
    EXPECT_EQ(Prefs::GetInt("Car0"), 1);
}

TEST_F(MenuFile, CarZeroIsOwnedEveryOtherCarIsForSale) {
    EXPECT_EQ(menu->carCount(), 6);
    EXPECT_TRUE(menu->Play->activeSelf());
    EXPECT_FALSE(menu->Buy->activeSelf());
    for (int car = 1; car < menu->carCount(); ++car) {
        // Only Car0 is granted, so each step from here reaches a car without a key, and Buy takes
        // the place of Play.
        menu->NextCar();
        EXPECT_EQ(menu->ID, car);
        EXPECT_FALSE(menu->Play->activeSelf()) << car;
        EXPECT_TRUE(menu->Buy->activeSelf()) << car;
        EXPECT_EQ(menu->vehicleNameText->text, menu->vehicleNames[car]);
        EXPECT_EQ(menu->vehiclePriceText->text, FormatN0(menu->Values[car]));
    }
}

TEST_F(MenuFile, EachSettingsButtonWritesItsKeyAndClicks) {
    struct Case {
        // Pointers to members let one loop press all the buttons; each is called on the menu the
        // fixture holds.
        void (MenuManager::*button)();
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {&MenuManager::KontrolTombol, "Setir", "Tombol"},
        {&MenuManager::KontrolTilt, "Setir", "Tilt"},
        {&MenuManager::KontrolSetir, "Setir", "Setir"},
        {&MenuManager::GraphicLow, "Graphic", "Low"},
        {&MenuManager::GraphicMedium, "Graphic", "Medium"},
        {&MenuManager::GraphicHigh, "Graphic", "High"},
        {&MenuManager::TrafficLow, "Traffic", "Low"},
        {&MenuManager::TrafficMedium, "Traffic", "Medium"},
        {&MenuManager::TrafficHigh, "Traffic", "High"},
    };
    for (const char* key : {"Setir", "Graphic", "Traffic"}) EXPECT_FALSE(Prefs::HasKey(key));
    for (const Case& c : cases) {
        run.Step(30);  // the last click has sounded
        ASSERT_FALSE(Clicked(menu));
        // The key is added to this copy after the press, and the store must then match it exactly.
        // For the second and third button of a group the key is already there, so the set does not
        // grow and only the value changes.
        std::set<std::string> before = StoredKeys();
        const bool panelsBefore = menu->CanvasHome->activeSelf();
        (menu->*c.button)();
        before.insert(c.key);
        EXPECT_EQ(StoredKeys(), before) << c.value << ": nothing but its key";
        EXPECT_EQ(Prefs::GetString(c.key), c.value);
        EXPECT_TRUE(Clicked(menu)) << c.key << " " << c.value;
        EXPECT_EQ(menu->CanvasHome->activeSelf(), panelsBefore) << "no panel change";
    }
}

TEST_F(MenuFile, EachPanelButtonShowsOnePanelAndLeavesTheLoadingPanel) {
    struct Case {
        void (MenuManager::*button)();
        const char* shown;
    };
    const Case cases[] = {{&MenuManager::TombolSettings, "Settings"},
                          {&MenuManager::TombolGarage, "Garage"},
                          {&MenuManager::TombolCustom, "Custom"},
                          {&MenuManager::TombolMap, "Tracks"},
                          {&MenuManager::TombolHome, "Home"}};
    // Run with the loading panel hidden and shown, because a button that always hid it would pass
    // the first round.
    for (bool loading : {false, true}) {
        menu->CanvasLoading->SetActive(loading);
        for (const Case& c : cases) {
            run.Step(30);
            (menu->*c.button)();
            for (const char* panel : {"Home", "Settings", "Garage", "Custom", "Tracks"})
                EXPECT_EQ(jl::test::Named(panel)->activeSelf(), std::string(panel) == c.shown)
                    << c.shown << " pressed, " << panel;
            EXPECT_EQ(menu->CanvasLoading->activeSelf(), loading);
            EXPECT_TRUE(Clicked(menu)) << c.shown;
        }
    }
}

TEST_F(MenuFile, TheOutsidePagesOpenWithoutAClick) {
    struct Case {
        void (MenuManager::*button)();
        std::string url;
    };
    const Case cases[] = {
        {&MenuManager::TombolRate, Config::StoreDetails + jl::Application::identifier()},
        {&MenuManager::TombolMore, Config::DeveloperPage},
        {&MenuManager::TombolInstagram, Config::InstagramPage},
        {&MenuManager::TombolYoutube, Config::YoutubeChannel}};
    // Lets any earlier click end. None of these buttons starts a sound, so the loop needs no
    // further waiting.
    run.Step(30);
    for (const Case& c : cases) {
        (menu->*c.button)();
        EXPECT_EQ(jl::Application::lastOpenedURL(), c.url);
        EXPECT_FALSE(Clicked(menu)) << c.url;
    }
    // The store address is made from the application's identifier, so this fails if the identifier
    // changes.
    EXPECT_NE(cases[0].url.find("com.korastudio.jalan"), std::string::npos);
}

TEST_F(MenuFile, TheOverlayFadesOutOverAboutThreeSeconds) {
    const jl::Image* fade = menu->screenFade;
    EXPECT_GT(fade->color.w, 0.9f);  // opaque from the first frame
    EXPECT_LT(fade->color.w, 1.0f);
    run.StepSeconds(1.5f);
    // The alpha falls by 0.3 a second. The extra 0.02 s stands for the frame already faded before
    // the wait: 1 - 0.3 * 1.52 gives about 0.54.
    EXPECT_NEAR(fade->color.w, 1 - 0.3f * (1.5f + 0.02f), 0.03f);
    run.StepSeconds(2.0f);
    EXPECT_LE(fade->color.w, 0.0f);
    // The fade stops on the first frame at or below 0, so it may overshoot by one frame's share,
    // here at most 0.0063.
    EXPECT_GT(fade->color.w, -0.3f * 0.021f);  // at most one frame below 0
    EXPECT_EQ(menu->RunningCoroutines(), 0);
}

TEST_F(MenuFile, AnOverlayThatIsNotTransparentStaysAsItIs) {
    // At 0.3 a second the opening fade takes about 3.3 s. Started earlier, the test would see that
    // coroutine still changing the colour.
    run.StepSeconds(3.5f);  // the menu's own fade is over
    jl::Image* fade = menu->screenFade;
    fade->color = jl::Color(0.2f, 0.3f, 0.4f, 0.5f);
    menu->StartCoroutine(menu->ScreenFadeOut(0.3f));
    run.Step(20);
    EXPECT_EQ(fade->color, jl::Color(0.2f, 0.3f, 0.4f, 0.5f));
}

TEST_F(MenuFile, AFreeDriveLoadsBehindTheBarWhichReachesOneBeforeTheSceneChanges) {
    menu->PasangLivery(7);  // a preview, never bought
    menu->TombolFreePractice("Drive");
    EXPECT_TRUE(menu->CanvasLoading->activeSelf());
    EXPECT_FALSE(menu->CanvasMap->activeSelf());
    EXPECT_EQ(Prefs::GetString("GameType"), "FreePractice");
    EXPECT_EQ(Prefs::GetString("Track"), "Drive");
    ASSERT_NE(menu->async, nullptr);
    std::vector<float> bar;
    for (int i = 0; i < 10 && jl::SceneManager::activeSceneName() == "Menu"; ++i) {
        // The bar is read before each step, so the last entry is what the menu showed in its final
        // frame. The loop condition comes first and keeps the menu from being read once the drive
        // has replaced it. Ten frames is the limit, so a load that never ends fails the scene
        // check.
        bar.push_back(menu->loadingBar->fillAmount);
        run.Step(1);
    }
    ASSERT_EQ(jl::SceneManager::activeSceneName(), "Drive");
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 1.0f) << "the bar shows the load complete before the drive";
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    // The drive wears the stored livery, not the preview.
    const jl::GameObject* car = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(car, nullptr);
    // Looks at the shared material by its path; livery 7 was only previewed, so the drive must
    // have put the stored number 0 on it.
    EXPECT_EQ(jl::Assets::Load<jl::Material>("vehicles/materials/Body0")->mainTexture,
              jl::Assets::Load<jl::Texture>("Livery/Livery-0"));
}

TEST_F(MenuFile, ARaceStartWritesItsGameTypeAndTrack) {
    menu->TombolPlay("Track3");
    EXPECT_EQ(Prefs::GetString("GameType"), "SinglePlayer");
    EXPECT_EQ(Prefs::GetString("Track"), "Track3");
}

TEST_F(MenuFile, GantiScenePlayLoadsWithoutWritingTheDriveKeys) {
    Prefs::SetString("GameType", "SinglePlayer");
    // Differs from the scene loaded below, so a write of the Track key would show.
    Prefs::SetString("Track", "Track2");
    menu->GantiScenePlay("Drive");
    EXPECT_TRUE(menu->CanvasLoading->activeSelf());
    run.Step(6);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Drive");
    EXPECT_EQ(Prefs::GetString("GameType"), "SinglePlayer");
    EXPECT_EQ(Prefs::GetString("Track"), "Track2");
}

TEST_F(MenuFile, ASceneThatCannotLoadReturnsToTheTrackChoice) {
    jl::LogCapture cap;
    menu->TombolPlay("NoSuchTrack");
    // The failure is noticed in a later frame, not inside TombolPlay, which is why the menu gets a
    // few steps before the checks.
    run.Step(4);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(menu->CanvasLoading->activeSelf());
    EXPECT_TRUE(menu->CanvasMap->activeSelf());
    EXPECT_TRUE(cap.Contains("menu: 'NoSuchTrack' did not load; back to the track choice"));
}

TEST_F(MenuFile, TheHKeyErasesTheStore) {
    jl::LogCapture cap;
    // A key beyond the first-run ones, to show that the whole store goes. FirstRun goes with it,
    // so the next menu would grant everything again.
    Prefs::SetInt("Car3", 3);
    jl::InputEvents::Push(jl::InputEvent::Key("h", true));
    run.Step(1);
    EXPECT_FALSE(Prefs::HasKey("Car3"));
    EXPECT_FALSE(Prefs::HasKey("FirstRun"));
    EXPECT_TRUE(cap.Contains("menu: the H key erased the whole settings store"));
}

TEST_F(MenuFile, TheHKeyIsLeftAloneWhileADialogHasTheKeyboard) {
    // The keyboard has to stay taken through the step, since that is when the H press is handled;
    // released before it, the store would be erased.
    jl::UI::TakeKeyboard();
    jl::InputEvents::Push(jl::InputEvent::Key("h", true));
    run.Step(1);
    jl::UI::ReleaseKeyboard();
    EXPECT_TRUE(Prefs::HasKey("FirstRun"));
}

TEST_F(MenuFile, AStoredCarOutsideTheListShowsCarZero) {
    jl::LogCapture cap;
    // The menu has cars 0 to 5, so 17 must be caught before it is used to pick a car.
    Prefs::SetInt("CarID", 17);
    Open();
    EXPECT_EQ(menu->ID, 0);
    EXPECT_EQ(ShownCar()->name(), "Hatchback");
    EXPECT_TRUE(cap.Contains("the stored CarID 17 is not a car of this menu"));
}

// --- the showroom ---

TEST_F(MenuFile, NextAndPrevStopAtTheEndsYetMakeTheCarAnewAndClick) {
    struct Case {
        int start;
        void (MenuManager::*step)();
        int end;
        const char* car;
    };
    // The first two cases press towards the end they already stand on: the number stays at 0 or 5,
    // yet the car is still replaced. The other two move by one in each direction.
    for (const Case c : {Case{0, &MenuManager::PrevCar, 0, "Hatchback"},
                         Case{5, &MenuManager::NextCar, 5, "Truck"},
                         Case{2, &MenuManager::NextCar, 3, "Minibus"},
                         Case{2, &MenuManager::PrevCar, 1, "Sedan"}}) {
        while (menu->ID < c.start) menu->NextCar();
        while (menu->ID > c.start) menu->PrevCar();
        run.Step(30);
        const int before = ShownCar()->GetInstanceID();
        (menu->*c.step)();
        EXPECT_EQ(menu->ID, c.end);
        // The old car may last until the frame ends; after one step exactly one object may carry
        // the tag.
        run.Step(1);
        ASSERT_EQ(jl::GameObject::FindGameObjectsWithTag("Player").size(), 1u);
        EXPECT_NE(ShownCar()->GetInstanceID(), before) << "made anew";
        EXPECT_EQ(ShownCar()->name(), c.car);
        EXPECT_LT(jl::Distance(ShownCar()->transform().position(),
                               menu->RespawnPoint->position()), 0.5f);
        EXPECT_TRUE(Clicked(menu));
    }
}

TEST_F(MenuFile, ACarBoughtAtExactlyItsPriceLeavesZeroAndTheChoiceAlone) {
    menu->NextCar();
    // Exactly the price is enough for a car, unlike a livery, which needs a balance above its
    // price.
    const int price = menu->Values[1];
    Prefs::SetInt("Currency", price);
    menu->BuyCar();
    EXPECT_EQ(Prefs::GetInt("Currency"), 0);
    EXPECT_EQ(Prefs::GetInt("Car1"), 3);
    // Buying does not choose: CarID is written by SelectCar, so leaving now would bring back the
    // earlier car.
    EXPECT_FALSE(Prefs::HasKey("CarID"));
    EXPECT_TRUE(menu->Play->activeSelf());
    EXPECT_FALSE(menu->Buy->activeSelf());
    // The label follows the store on the next frame, not during the purchase.
    run.Step(1);
    EXPECT_EQ(menu->Uang->text, "0");
}

TEST_F(MenuFile, TooLittleMoneyOffersTheShopAndBuysNothing) {
    // 1 is the smallest shortfall and tests the edge of the price check.
    for (int shortBy : {1, 6000}) {
        // The first round leaves the shop open, and without hiding it the second would pass
        // whatever BuyCar did.
        menu->Shop->SetActive(false);
        while (menu->ID < 1) menu->NextCar();
        Prefs::SetInt("Currency", menu->Values[1] - shortBy);
        menu->BuyCar();
        EXPECT_TRUE(menu->Shop->activeSelf());
        EXPECT_EQ(Prefs::GetInt("Currency"), menu->Values[1] - shortBy);
        EXPECT_FALSE(Prefs::HasKey("Car1"));
        EXPECT_TRUE(menu->Buy->activeSelf());
    }
}

TEST_F(MenuFile, AStaleWalletCopyNeitherLosesARewardNorGoesNegative) {
    // The plugin's reward reached the store after the frame's refresh of the working copy.
    menu->NextCar();
    // The working copy says 1000 while the store holds the full price. BuyCar must read the store
    // again before it decides, and afterwards both must be 0.
    Keuangan::currency = 1000;
    Prefs::SetInt("Currency", menu->Values[1]);
    menu->BuyCar();
    EXPECT_EQ(Prefs::GetInt("Currency"), 0);
    EXPECT_EQ(Keuangan::currency, 0);
    // With nothing left, even a payment of 1 is refused and the balance stays at 0.
    EXPECT_FALSE(menu->TotalBayar(1));
    EXPECT_EQ(Prefs::GetInt("Currency"), 0);
}

TEST_F(MenuFile, ChoosingACarStoresItAndGoesToTheTracks) {
    menu->NextCar();
    menu->NextCar();
    run.Step(30);
    jl::LogCapture cap;
    menu->SelectCar();
    EXPECT_EQ(Prefs::GetInt("CarID"), 2);
    EXPECT_TRUE(menu->CanvasMap->activeSelf());
    EXPECT_TRUE(Clicked(menu));
    EXPECT_TRUE(cap.Contains("menu: car 2 chosen"));
    // The new menu starts on the car named by CarID and not on car 0.
    Open();
    EXPECT_EQ(menu->ID, 2);
    EXPECT_EQ(ShownCar()->name(), "PickUp");
}

TEST_F(MenuFile, ARewardWithBothFlagsPaysTheMoneyOnly) {
    menu->PasangLivery(9);
    // Set by hand so that both flags wait when the advert pays. One reward serves one flag and
    // money goes first: 10000 becomes 10500 and the livery flag stays up.
    menu->RewardedLivery = true;
    menu->FreeMoney();  // the instant advert plays its whole video at once
    AfterAdvert();
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000 + 500);
    EXPECT_FALSE(menu->RewardedMoney);
    EXPECT_TRUE(menu->RewardedLivery) << "the livery waits for a later reward";
    EXPECT_FALSE(Prefs::HasKey("Livery0"));
    EXPECT_EQ(menu->Uang->text, "10,500");

    menu->Shop->SetActive(true);
    menu->AdsLivery();  // the next reward pays the livery
    AfterAdvert();
    // Number 9 is still the previewed livery, so the second reward stores it without another
    // preview and without touching the balance.
    EXPECT_EQ(Prefs::GetInt("Livery0"), 9);
    EXPECT_FALSE(menu->RewardedLivery);
    EXPECT_EQ(Prefs::GetInt("Currency"), 10500);
    EXPECT_FALSE(menu->Shop->activeSelf()) << "hidden after the reward";
    EXPECT_FALSE(menu->LiveryShop->activeSelf()) << "nothing left to offer";
}

TEST_F(MenuFile, AnAdvertClosedWithoutARewardOnlyReloads) {
    for (const std::string_view event : {jl::Adverts::kCompleted, jl::Adverts::kClosed}) {
        menu->RewardedMoney = true;
        // Calls the handler directly, as the advert plugin would, but with events that carry no
        // reward. It only raises reload; the next frame's update acts on it and clears it.
        menu->onRewardedVideoEvent(std::string(event), "");
        EXPECT_TRUE(menu->reload);
        EXPECT_FALSE(menu->rewarded);
        run.Step(1);
        EXPECT_FALSE(menu->reload) << "the next frame asked for a new video";
        EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
        // The flag is kept, so a reward that comes later still pays the money.
        EXPECT_TRUE(menu->RewardedMoney);
    }
}

TEST_F(MenuFile, NoVideoReadyLeavesTheMoneyFlagWaiting) {
    // Has to come before FreeMoney: in the instant mode the reward would be paid at once, and the
    // waiting flag could not be seen.
    jl::Adverts::SetMode(jl::AdvertMode::Off);
    menu->FreeMoney();
    AfterAdvert();
    EXPECT_TRUE(menu->RewardedMoney);
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
}

TEST_F(MenuFile, TheResetErasesProgressAndShowsTheStartingBalance) {
    Prefs::SetInt("Currency", 77);
    Prefs::SetInt("Car4", 3);
    menu->Hapus();
    // Read without a step in between, so Hapus must set the label itself and not leave it to the
    // next frame's refresh.
    EXPECT_EQ(menu->Uang->text, "10,000");
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    EXPECT_FALSE(Prefs::HasKey("Car4"));
    // Even the granted car is gone until a menu opens again. FirstRun was erased too, so that menu
    // makes the grants anew.
    EXPECT_FALSE(Prefs::HasKey("Car0"));
    Open();
    EXPECT_EQ(Prefs::GetInt("Car0"), 3) << "granted again at the next menu";
}
