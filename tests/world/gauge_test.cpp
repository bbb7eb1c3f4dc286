// The speedometer and rev counter against the vehicle physics: speed in whole km/h, the gear as a
// letter (R backwards), and a needle closing a fifth of the gap to its reading every frame.
#include "world/gauge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

using namespace jl;

namespace {

// Hud() builds the gauge with its texts and needle, and Car() a drivable player. Neither hands the
// vehicle to the gauge, so the tests also depend on the gauge finding its player and audio by
// itself.
struct Gauge : ::testing::Test {
    HeadlessRunner run{1.0f / 60.0f};
    Text* gear = nullptr;
    Text* speed = nullptr;
    GameObject* needle = nullptr;

    ComboGauge* Hud(float maxValue) {
        GameObject* canvas = GameObject::Create("HUD");
        canvas->AddComponent<Canvas>();
        gear = GameObject::Create("Gear", &canvas->transform())->AddComponent<Text>();
        speed = GameObject::Create("Speed", &canvas->transform())->AddComponent<Text>();
        needle = GameObject::Create("Needle", &canvas->transform());
        needle->AddComponent<Image>();
        auto* g = canvas->AddComponent<ComboGauge>();
        g->Gear = gear;
        g->Speed = speed;
        g->needle = needle;
        g->maxValue = maxValue;
        return g;
    }

    // A four-wheeled car on a flat ground, tagged "Player".
    VehicleController* Car() {
        GameObject* ground = GameObject::Create("Ground");
        ground->AddComponent<PlaneCollider>();
        GameObject* car = GameObject::Create("Car");
        // Inactive while it is put together, so the controller wakes with the body, its mass and
        // all four wheels already there.
        car->SetActive(false);
        car->SetTag("Player");
        car->transform().SetPosition(Vec3(0, 0.8f, 0));
        car->AddComponent<Rigidbody>()->mass = 1200;
        car->AddComponent<BoxCollider>()->size = Vec3(1.8f, 0.6f, 4.2f);
        const Vec3 corners[] = {
            {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        for (const Vec3 c : corners) {
            GameObject* w = GameObject::Create("Wheel", &car->transform());
            w->transform().SetLocalPosition(c);
            w->AddComponent<WheelCollider>();
        }
        auto* vehicle = car->AddComponent<VehicleController>();
        car->AddComponent<VehicleAudio>();
        car->SetActive(true);
        return vehicle;
    }
    // Euler angles read back within one turn, while the gauge's own angle may lie outside it;
    // callers wrap the latter before comparing.
    float NeedleAngle() const { return needle->transform().localEulerAngles().z; }
};

}  // namespace

TEST_F(Gauge, ReversingAt12Point4MetresASecondShows45) {
    GameObject* body = GameObject::Create("Player");
    body->SetActive(false);
    body->SetTag("Player");
    auto* rb = body->AddComponent<Rigidbody>();
    // Without gravity, ground or wheels the body keeps the velocity set below, so the reading can
    // be checked to the digit.
    rb->useGravity = false;
    body->AddComponent<BoxCollider>();
    body->AddComponent<VehicleController>();
    body->AddComponent<VehicleAudio>();
    body->SetActive(true);
    ComboGauge* g = Hud(7000);
    run.Step();
    // Backwards is -Z. 12.4 * 3.6 = 44.64 km/h, which rounds to 45.
    rb->SetVelocity(Vec3(0, 0, -12.4f));
    run.Step(3);
    ASSERT_NEAR(g->player->speed(), -12.4f, 1e-3f);
    EXPECT_EQ(speed->text, "45") << "44.64 km/h, shown without its sign";
    EXPECT_EQ(gear->text, "D") << "no gear engaged: the drive the player selected";
    EXPECT_EQ(g->vehicleAudio, body->GetComponent<VehicleAudio>());
}

TEST(GaugeLetters, TheGearReadsAsALetter) {
    struct Case {
        int gear;
        bool reverseSelected;
        const char* shown;
    };
    // Selecting reverse wins over whatever gear is engaged, as in {2, true}. Without it, gear 0
    // gives a bare D and a forward gear adds its number.
    for (const Case c : {Case{0, false, "D"}, Case{1, false, "D1"}, Case{4, false, "D4"},
                         Case{-1, false, "R"}, Case{-1, true, "R"}, Case{0, true, "R"},
                         Case{2, true, "R"}})
        EXPECT_EQ(GearLetter(c.gear, c.reverseSelected), c.shown) << c.gear << " " << c.reverseSelected;
}

TEST_F(Gauge, GearReadsRBackwardsAndTheNeedleClosesAFifthOfTheGap) {
    VehicleController* car = Car();
    // 800 rpm of idle reads as a 100° jump of the target on this scale.
    ComboGauge* g = Hud(800 * 249 / 100.0f);
    run.Step();
    std::vector<float> moves;
    for (int i = 0; i < 40; ++i) {
        const float before = g->angle;
        run.Step();
        // Recomputed after each step because the rpm, and with it percent, may change from frame
        // to frame; the gap is measured against the target of the same frame.
        const float target = g->startAngle + g->percent * (g->endAngle - g->startAngle);
        ASSERT_NEAR(g->angle - target, (before - target) * 0.8f, 1e-3f) << "frame " << i;
        EXPECT_EQ(g->prevAngle, before);
        // Brings the angle into 0 to 360 as the transform reports it: -30 gives -30 - 360 * -1 =
        // 330.
        EXPECT_NEAR(NeedleAngle(), g->angle - 360 * std::floor(g->angle / 360), 1e-2f);
        // Before minus after, since the angle falls as the reading rises.
        moves.push_back(before - g->angle);
    }
    if (std::fabs(car->engineRPM() - 800) < 1) {  // an idling engine: the textbook series
        // A fifth of what is left each time: 100 / 5 = 20, then 80 / 5 = 16, then 64 / 5 = 12.8.
        EXPECT_NEAR(moves[0], 20, 0.5f);
        EXPECT_NEAR(moves[1], 16, 0.5f);
        EXPECT_NEAR(moves[2], 12.8f, 0.5f);
    }
    car->throttleInput = -1;  // backwards
    // Up to five seconds for the gearbox to reach reverse; the assertion after the loop tells a
    // timeout from success.
    for (int i = 0; i < 300 && car->gear() >= 0; ++i) run.Step();
    ASSERT_EQ(car->gear(), -1);
    // One more frame so that the texts are written with the new gear.
    run.Step();
    EXPECT_EQ(gear->text, "R");
    EXPECT_LT(car->speed(), 0);
    EXPECT_EQ(speed->text, std::to_string(std::lround(-car->speed() * 3.6f)));
}

TEST_F(Gauge, EngineAtOrAboveMaxValueSettlesTheNeedleAtEndAngle) {
    VehicleController* car = Car();
    ComboGauge* g = Hud(100);  // idle already exceeds it
    // The gap shrinks by 0.8 per frame, and 0.8 to the power of 120 is about 2e-12, so nothing
    // measurable remains of it.
    run.Step(120);
    EXPECT_GT(car->engineRPM(), 100);
    // 800 / 100 would be 8, so the share is limited to 1 and the needle cannot run past its end.
    EXPECT_EQ(g->percent, 1.0f);
    EXPECT_NEAR(g->angle, 325, 1e-3f);
}
