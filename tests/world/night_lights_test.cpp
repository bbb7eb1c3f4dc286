// Lamps that light up after dark: the class-level darkness, and what each NightLights switches
// when it crosses half (and only then).
#include "world/night_lights.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/scene_text.h"

using namespace jl;

namespace {

// Darkness is held by the class, not by a lamp, so it is set to 0 before and after each test to
// keep one test's night out of the next. The scene starts in its day state: the glow inactive and
// the head in the red material that also serves as OffMaterial.
class Night : public ::testing::Test {
protected:
    void SetUp() override {
        NightLights::SetDarkness(0);
        test::BuildObjects(R"(
            {"id": "glow", "name": "Glow", "active": false},
            {"id": "head", "name": "Head", "components": [
                {"type": "MeshRenderer", "materials": ["test/render/red"]}]},
            {"name": "Lamp", "components": [{"type": "NightLights", "Lit": ["#glow"],
                "Renderers": ["#head"], "OnMaterial": "test/render/emission",
                "OffMaterial": "test/render/red"}]})");
        lamp = test::Named("Lamp")->GetComponent<NightLights>();
        glow = test::Named("Glow");
        head = test::Named("Head")->GetComponent<MeshRenderer>();
    }
    void TearDown() override { NightLights::SetDarkness(0); }

    HeadlessRunner run;
    NightLights* lamp = nullptr;
    GameObject* glow = nullptr;
    MeshRenderer* head = nullptr;
};

TEST_F(Night, DarknessIsClampedAndNightBeginsAtHalf) {
    struct Case {
        float set, read;
        bool night;
    };
    for (const Case c : {Case{-1, 0, false}, Case{0.49f, 0.49f, false}, Case{0.5f, 0.5f, true},
                         Case{3, 1, true}}) {
        NightLights::SetDarkness(c.set);
        EXPECT_FLOAT_EQ(NightLights::Darkness(), c.read) << c.set;
        EXPECT_EQ(NightLights::IsNight(), c.night) << c.set;
    }
}

TEST_F(Night, LampsFollowTheDarknessFromTheirFirstFrame) {
    run.Step();
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(head->sharedMaterial(), lamp->OffMaterial);
    // 0.8 and later 0.2 lie on either side of one half, so each brings one switch, made in the
    // step that follows.
    NightLights::SetDarkness(0.8f);
    run.Step();
    EXPECT_TRUE(lamp->shownNight());
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(head->sharedMaterial(), lamp->OnMaterial);
    NightLights::SetDarkness(0.2f);
    run.Step();
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(head->sharedMaterial(), lamp->OffMaterial);
}

TEST_F(Night, BetweenCrossingsNothingIsTouched) {
    // The first step at full darkness switches the glow on, which gives the test something to turn
    // off behind the lamp's back.
    NightLights::SetDarkness(1);
    run.Step();
    glow->SetActive(false);  // something else switched it: the lamp leaves it alone meanwhile
    NightLights::SetDarkness(0.7f);
    // 0.7 is still night, so there is no crossing and the lamp does not set the glow again.
    run.Step(3);
    EXPECT_FALSE(glow->activeSelf());
    NightLights::SetDarkness(0.1f);
    NightLights::SetDarkness(0.9f);  // back over half before a frame ran: still night
    // The lamp compares the darkness only when a frame runs, so the short dip to 0.1 leaves no
    // trace.
    run.Step();
    EXPECT_FALSE(glow->activeSelf());
}

TEST_F(Night, AMissingMaterialOrObjectIsSkipped) {
    // This lamp has neither materials nor Lit objects, and it names #plain ahead of the object
    // with that id.
    test::BuildObjects(R"({"name": "Bare", "components": [{"type": "NightLights",
        "Renderers": ["#plain"]}]},
        {"id": "plain", "name": "Plain", "components": [
            {"type": "MeshRenderer", "materials": ["test/render/red"]}]})");
    NightLights::SetDarkness(1);
    // Night falls with no OnMaterial to put on, so the renderer must keep the material it came
    // with instead of losing it.
    run.Step(2);
    EXPECT_EQ(test::Named("Plain")->GetComponent<MeshRenderer>()->sharedMaterial()->path(),
              "test/render/red");
}

}  // namespace
