// The customisation panel: tabs, the body-kit shop with its locks and purchase window, the money
// display, and the camber tab's sliders.
#include "garage/camber_manager.h"
#include "garage/custom_car.h"
#include "garage/part_shop.h"
#include "garage/vehicle_camber.h"
#include "menu_test_util.h"

using namespace menu_test;
using jl::Prefs;

namespace {

// Looks an object up by its scene name and returns its T component, or null when the object or the
// component is absent. SetUp turns such a null into a failed assertion.
template <class T>
T* In(const std::string& objectName) {
    jl::GameObject* o = jl::test::Named(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}

// Turns the z angle into a signed tilt: 355 becomes -5, while 5 stays 5. Wheels leaning either way
// can then be compared directly with the signed slider values.
float Roll(const jl::GameObject* o) {
    const float z = o->transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

// Starts each test with the customisation panel open and its three components at hand. The
// pointers are looked up after TombolCustom has run.
class Customise : public MenuScene {
protected:
    void SetUp() override {
        MenuScene::SetUp();
        menu->TombolCustom();
        custom = In<CustomCar>("Custom");
        shop = In<T_Shop>("PartShop");
        money = In<T_Money>("PartMoney");
        ASSERT_TRUE(custom && shop && money);
    }
    // Opens the spoiler tab and lets one frame pass before handing back its component, so a test
    // selects on a tab that has already run.
    T_SpoilerSelection* SpoilerTab() {
        custom->TombolSpoiler();
        run.Step(1);
        return In<T_SpoilerSelection>("SpoilerTab");
    }
    // One character per alternative in list order, L while its lock object is active. "-LL-L"
    // therefore means that alternatives 0 and 3 are unlocked.
    std::string Locks(ItemType kind) {
        std::string s;
        for (const jl::GameObject* lock : shop->Locks(kind)) s += lock->activeSelf() ? "L" : "-";
        return s;
    }
    // Asks for the car again on each call, because NextCar and PrevCar change which car is on show
    // and a kept pointer would still mean the earlier one.
    T_Spoiler* Spoilers() { return ShownCar()->GetComponent<T_Spoiler>(); }
    // Reads the fit from the car's objects and not from the store, so a preview shows up here too.
    // "--X--" means that alternative 2 alone is switched on.
    std::string ShownSpoilers() {
        std::string s;
        for (const jl::GameObject* o : Spoilers()->Spoilers) s += o->activeSelf() ? "X" : "-";
        return s;
    }
    CustomCar* custom = nullptr;
    T_Shop* shop = nullptr;
    T_Money* money = nullptr;
};

}  // namespace

TEST(MoneyDisplay, GroupsDigitsAboveFifty) {
    struct Case {
        int money;
        const char* shown;
    };
    // 50 and 51 lie on either side of the limit in the test's name and both are too short for a
    // separator. 1234 and 1000000 show the grouping by threes.
    for (const Case c : {Case{50, "50 $"}, Case{1234, "1,234 $"}, Case{0, "0 $"}, Case{51, "51 $"},
                         Case{1000000, "1,000,000 $"}, Case{-20, "-20 $"}})
        EXPECT_EQ(T_Money::Format(c.money), c.shown) << c.money;
}

TEST_F(Customise, EachTabShowsItsPanelAlone) {
    struct Case {
        // A pointer to the button handler, so that one loop can press each tab through
        // (custom->*c.tab)().
        void (CustomCar::*tab)();
        const char* shown;
    };
    const Case cases[] = {{&CustomCar::TombolFrontBumper, "FrontBumperTab"},
                          {&CustomCar::TombolRearBumper, "RearBumperTab"},
                          {&CustomCar::TombolSideSkirt, "SideSkirtTab"},
                          {&CustomCar::TombolSpoiler, "SpoilerTab"},
                          {&CustomCar::TombolRims, "RimsTab"},
                          {&CustomCar::TombolCamber, "CamberTab"},
                          {&CustomCar::TombolLivery, "LiveryTab"}};
    // The tabs are pressed one after another on the same panel, so from the second pass on this
    // also proves that the previous tab's panel was put away.
    for (const Case& c : cases) {
        (custom->*c.tab)();
        for (const char* tab : {"LiveryTab", "FrontBumperTab", "RearBumperTab", "SideSkirtTab",
                                "SpoilerTab", "RimsTab", "CamberTab"})
            EXPECT_EQ(jl::test::Named(tab)->activeSelf(), std::string(tab) == c.shown) << tab;
    }
}

TEST_F(Customise, CarZeroOwnsAndWearsTheStockPartsOfEveryKind) {
    // Each tab is opened and given a frame before the locks are read below.
    for (auto tab : {&CustomCar::TombolFrontBumper, &CustomCar::TombolRearBumper,
                     &CustomCar::TombolSideSkirt, &CustomCar::TombolSpoiler,
                     &CustomCar::TombolRims}) {
        (custom->*tab)();
        run.Step(1);
    }
    // With nothing bought, index 0 alone is unlocked: one of four for bumpers and skirts, one of
    // five for spoilers and rims.
    EXPECT_EQ(Locks(ItemType::FrontBumper), "-LLL");
    EXPECT_EQ(Locks(ItemType::RearBumper), "-LLL");
    EXPECT_EQ(Locks(ItemType::SideSkirt), "-LLL");
    EXPECT_EQ(Locks(ItemType::Spoiler), "-LLLL");
    EXPECT_EQ(Locks(ItemType::Rims), "-LLLL");
    EXPECT_EQ(ShownSpoilers(), "X----");
    // The price on the list is plain digits; the purchase window writes the same amount as "1,500
    // $".
    EXPECT_EQ(shop->PriceTexts(ItemType::Spoiler)[3]->text, "1500");
}

TEST_F(Customise, AnOwnedAlternativeIsFittedAtOnce) {
    // 3 is the value BuyItem stores for an owned part, as the purchase tests below read back.
    Prefs::SetInt("0Spoiler2", 3);
    T_SpoilerSelection* tab = SpoilerTab();
    // The window is opened by hand first, so the check below proves that choosing an owned part
    // closes it.
    shop->ShowWindow(true);
    tab->SelectSpoiler(2);
    EXPECT_EQ(Prefs::GetInt("0SpoilerID"), 2);
    EXPECT_FALSE(shop->shopWindow->activeSelf());
    EXPECT_EQ(ShownSpoilers(), "--X--");
}

TEST_F(Customise, ALockedAlternativeIsPreviewedAndOfferedAndForgottenWhenDeclined) {
    T_SpoilerSelection* tab = SpoilerTab();
    tab->SelectSpoiler(3);
    EXPECT_EQ(ShownSpoilers(), "---X-");
    EXPECT_TRUE(shop->shopWindow->activeSelf());
    EXPECT_EQ(shop->itemID, 3);
    EXPECT_EQ(shop->itemType, ItemType::Spoiler);
    EXPECT_EQ(shop->carID, 0);
    // The window counts from one, so itemID 3 is offered as "Spoiler 4".
    EXPECT_EQ(shop->windowText->text, "Spoiler 4: 1,500 $");
    shop->ShowWindow(false);
    // HasKey tells a key that was never written from one that holds 0, which GetInt alone could
    // not.
    EXPECT_FALSE(Prefs::HasKey("0SpoilerID"));
    EXPECT_FALSE(Prefs::HasKey("0Spoiler3"));
    // Leaving car 0 and coming back creates it anew. No fitted key was stored, so the previewed
    // spoiler 3 gives way to the stock one.
    menu->NextCar();
    menu->PrevCar();
    run.Step(1);
    EXPECT_EQ(ShownSpoilers(), "X----") << "a new car shows the stored fit";
}

TEST_F(Customise, BuyingWithExactlyThePriceLeavesZeroUnlocksAndFits) {
    T_SpoilerSelection* tab = SpoilerTab();
    tab->SelectSpoiler(3);
    // Set after the selection, so the purchase has to use the balance stored at that moment: 1500
    // - 1500 = 0.
    Prefs::SetInt("Currency", 1500);
    shop->BuyItem();
    EXPECT_EQ(Prefs::GetInt("Currency"), 0);
    EXPECT_EQ(Prefs::GetInt("0Spoiler3"), 3);
    EXPECT_EQ(Prefs::GetInt("0SpoilerID"), 3);
    EXPECT_EQ(Locks(ItemType::Spoiler), "-LL-L");
    EXPECT_FALSE(shop->shopWindow->activeSelf());
    EXPECT_TRUE(money->audioSource->isPlaying()) << "the buy sound";
    // No frame has run since BuyItem, so the purchase itself must have refreshed the text.
    EXPECT_EQ(money->totalMoneyText->text, "0 $");
}

TEST_F(Customise, TheKeysPutTheCarIndexFirst) {
    // The car is changed from the garage view and the panel opened again. Two steps on from car 0
    // give car 2, which is the prefix expected in the keys.
    menu->TombolGarage();
    menu->NextCar();
    menu->NextCar();
    menu->TombolCustom();
    run.Step(1);
    T_SpoilerSelection* tab = SpoilerTab();
    tab->SelectSpoiler(1);
    EXPECT_EQ(shop->carID, 2);
    shop->BuyItem();
    EXPECT_EQ(Prefs::GetInt("2Spoiler1"), 3);
    EXPECT_EQ(Prefs::GetInt("2SpoilerID"), 1);
    // The test sets no balance, so 10000 is what a fresh store starts with and 600 is the price of
    // spoiler 1.
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000 - 600);
}

TEST_F(Customise, TooLittleMoneyBuysNothingAndOffersTheShop) {
    T_SpoilerSelection* tab = SpoilerTab();
    tab->SelectSpoiler(4);
    Prefs::SetInt("Currency", 2499);
    shop->BuyItem();
    // A refused purchase must leave the balance, the ownership key and the fitted key as they
    // were.
    EXPECT_EQ(Prefs::GetInt("Currency"), 2499);
    EXPECT_FALSE(Prefs::HasKey("0Spoiler4"));
    EXPECT_FALSE(Prefs::HasKey("0SpoilerID"));
    EXPECT_TRUE(menu->Shop->activeSelf());
    EXPECT_FALSE(shop->shopWindow->activeSelf());
    EXPECT_TRUE(money->audioSource->isPlaying()) << "the error sound";
}

TEST_F(Customise, AnOldCopyOfTheBalanceNeitherPaysNorOverwrites) {
    T_SpoilerSelection* tab = SpoilerTab();
    // The cached 99999 would cover the price and the stored 500 does not. Paying from the cache
    // would unlock the part, and writing the cache back would lose the 500.
    money->totalMoney = 99999;  // what it read before a car was bought elsewhere
    Prefs::SetInt("Currency", 500);
    tab->SelectSpoiler(4);
    shop->BuyItem();
    EXPECT_EQ(Prefs::GetInt("Currency"), 500);
    EXPECT_FALSE(Prefs::HasKey("0Spoiler4"));
    run.Step(1);
    EXPECT_EQ(money->totalMoney, 500) << "the display follows the store";
}

TEST_F(Customise, OwnershipIsThatOfTheCarOnShow) {
    Prefs::SetInt("0Spoiler2", 3);  // car 0 owns spoiler 2, car 1 does not
    T_SpoilerSelection* tab = SpoilerTab();
    tab->SelectSpoiler(0);  // the list keeps car 0's holder
    menu->TombolGarage();
    menu->NextCar();
    menu->TombolCustom();
    run.Step(1);
    // The tab component is the one fetched while car 0 was on show. Spoiler 2 is owned by car 0,
    // so fitting it here would mean that the tab still asked about the old car.
    tab->SelectSpoiler(2);
    EXPECT_FALSE(Prefs::HasKey("1SpoilerID")) << "not fitted for free";
    EXPECT_TRUE(shop->shopWindow->activeSelf());
    EXPECT_EQ(shop->carID, 1);
    EXPECT_EQ(Locks(ItemType::Spoiler), "-LLLL") << "car 1's locks, shown when the tab opened";
}

TEST_F(Customise, SavedCamberIsStoredMirroredAndShownByANewCar) {
    custom->TombolCamber();
    run.Step(1);
    auto* tab = In<CamberManager>("CamberTab");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->frontChamberSlider->value, 0);
    tab->frontChamberSlider->SetValue(5);
    tab->rearChamberSlider->SetValue(-3);
    tab->airSusSlider->SetValue(0.05f);
    // The sliders were only moved, not saved; this frame carries their values to the wheels.
    run.Step(1);
    EXPECT_NEAR(Roll(tab->WheelFL), 5, 1e-3f) << "live while the slider moves";
    EXPECT_NEAR(Roll(tab->WheelFR), -5, 1e-3f);
    tab->SaveCamber();
    // The right wheels store the left value negated: front 5 gives -5, rear -3 gives 3.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CamberFL0"), 5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CamberFR0"), -5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CamberRL0"), -3);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CamberRR0"), 3);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("AirSus0"), 0.05f);

    menu->TombolGarage();
    menu->NextCar();
    menu->PrevCar();
    run.Step(1);
    // The wheels are taken from the new car's own component, so the tilt seen here must have come
    // from the store.
    const auto* camber = ShownCar()->GetComponent<VehicleCamber>();
    EXPECT_NEAR(Roll(camber->WheelFL), 5, 1e-3f);
    EXPECT_NEAR(Roll(camber->WheelFR), -5, 1e-3f);
    EXPECT_NEAR(Roll(camber->WheelRL), -3, 1e-3f);
    EXPECT_NEAR(Roll(camber->WheelRR), 3, 1e-3f);
    EXPECT_NEAR(camber->AirSus->transform().localPosition().y, 0.05f, 1e-6f);
}

TEST_F(Customise, UnsavedCamberLastsUntilTheCarIsMadeAgain) {
    // The values run front left, front right, rear left, rear right, air suspension. They are
    // saved for car 0 before the tab opens, since its sliders start from the store.
    CamberValues{4, -4, 2, -2, 0}.Save(0);
    custom->TombolCamber();
    run.Step(1);
    auto* tab = In<CamberManager>("CamberTab");
    EXPECT_EQ(tab->frontChamberSlider->value, 4) << "the sliders start from the store";
    EXPECT_EQ(tab->rearChamberSlider->value, 2);
    // This tilts the live wheel to -9, but SaveCamber is not called. The store keeps 4, and the
    // car created below starts from that.
    tab->frontChamberSlider->SetValue(-9);
    run.Step(1);
    EXPECT_NEAR(Roll(tab->WheelFL), -9, 1e-3f);
    menu->TombolGarage();
    menu->NextCar();
    menu->PrevCar();
    run.Step(1);
    EXPECT_NEAR(Roll(ShownCar()->GetComponent<VehicleCamber>()->WheelFL), 4, 1e-3f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("CamberFL0"), 4);
}
