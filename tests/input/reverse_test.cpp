// Reversing as a player does it, in every car: S held at a standstill drives backwards no faster
// than a believable 20 km/h, with the gear button and the gauge showing R and the reversing lamp
// lit; letting go puts the button back in D.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "input/keyboard_controls.h"
#include "input/transmisi.h"
#include "platform/input.h"
#include "scene/drive_test_util.h"
#include "world/gauge.h"

using namespace drive_test;

namespace {

// The keys, the gear button with its two pedals, the gauge on a HUD canvas, and flat ground.
std::string ReverseHud() {
    return R"(,
    { "name": "Keys", "components": [
        { "type": "KeyboardControls", "gameManager": "#gm", "transmisi": "#gear" } ] },
    { "name": "Ground", "components": [ { "type": "PlaneCollider" } ] },
    { "name": "HUD", "components": [ { "type": "Canvas" } ], "children": [
        { "id": "maju", "name": "Maju" },
        { "id": "mundur", "name": "Mundur", "active": false },
        { "id": "gearImage", "name": "GearImage", "components": [ { "type": "Image" } ] },
        { "id": "gear", "name": "Gigi", "components": [
            { "type": "Transmisi", "ReverseSprite_D": "hud/gear_d", "ReverseSprite_R": "hud/gear_r",
              "ReverseTarget": "#gearImage", "Maju": "#maju", "Mundur": "#mundur" } ] },
        { "template": "world/gauge", "name": "Gauge",
          "override": { "ComboGauge": { "transmisi": "#gear" } } } ] })";
}

}  // namespace

TEST(Reverse, HoldingBrakeAtAStandstillReversesSlowlyShowingR) {
    for (int car = 0; car < 6; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        Drive d;
        GameManager* gm = d.Start("vehicles/Vehicle" + std::to_string(car), "", ReverseHud());
        ASSERT_TRUE(gm->m_vehicle);
        d.run.StepSeconds(1.5f);  // settled on its wheels
        const auto* transmisi = Find<Transmisi>("Gigi");
        const auto* gear = Find<jl::Text>("Gear");
        ASSERT_TRUE(transmisi && gear);
        EXPECT_EQ(gear->text, "D");

        jl::InputEvents::Push(jl::InputEvent::Key("down", true));
        float fastest = 0;
        for (int frame = 0; frame < 8 * 50; ++frame) {
            d.run.Step(1);
            fastest = std::max(fastest, -gm->m_vehicle->speed());
            if (frame == 4 * 50) {
                EXPECT_LT(fastest * 3.6f, 21.0f) << "after 4 s";
            }
        }
        EXPECT_GT(fastest, 4.0f) << "it does drive backwards";
        EXPECT_LT(fastest, gm->m_vehicle->maxReverseSpeed + 0.3f);
        EXPECT_LT(gm->m_vehicle->maxReverseSpeed * 3.6f, 21.0f);
        EXPECT_TRUE(transmisi->ReverseGear) << "the gear button shows R";
        EXPECT_TRUE(Named("Mundur")->activeSelf());
        EXPECT_EQ(gear->text, "R");
        EXPECT_EQ(gm->LampuBelakang->sharedMaterial(), gm->LampuPutih) << "reversing light";

        jl::InputEvents::Push(jl::InputEvent::Key("down", false));
        d.run.Step(1);
        EXPECT_FALSE(transmisi->ReverseGear) << "let go: back in D";
        EXPECT_TRUE(Named("Maju")->activeSelf());
    }
}
