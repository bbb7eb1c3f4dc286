// The hand-written input scripts of tests/jobs/scripts, played headless in the real driving
// scene as a player would: keys to drive, touches on the HUD's job buttons where the scene lays
// them out. Each ends with the job done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/engine.h"
#include "engine/replay.h"
#include "input/game_input.h"
#include "input/setir.h"
#include "jobs/kapal_manager.h"
#include "jobs/penumpang_manager.h"
#include "jobs/pickup_manager.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "scene/game_manager.h"
#include "scene/keuangan.h"
#include "support/scene_text.h"
#include "world/walkers.h"
#include "world/waypoint.h"

using jl::test::Named;

namespace {

std::string ScriptPath(const std::string& name) {
    return std::string(JALAN_TEST_DIR) + "/jobs/scripts/" + name;
}

// Plays a script in the Drive scene with the car of index carId; JOBS_TRACE=1 prints where the
// car is every half second (for writing scripts).
class ScriptRun {
public:
    ScriptRun(const std::string& script, int carId) {
        GameInput::accelAmount = GameInput::steerAmount = 0;
        GameInput::brakeAmount = GameInput::handbrakeAmount = 0;
        Setir::wheelAngle = 0;
        GameManager::LampuOn = false;
        Keuangan::currency = 0;
        jl::Prefs::SetString("GameType", "FreePractice");
        jl::Prefs::SetInt("CarID", carId);
        EXPECT_TRUE(run.LoadScene("Drive"));
        std::optional<jl::InputTimeline> t = jl::LoadInputFile(ScriptPath(script), true);
        EXPECT_TRUE(t) << script;
        player.emplace(t ? std::move(*t) : jl::InputTimeline{});
        trace = std::getenv("JOBS_TRACE") != nullptr;
    }
    void Play() {
        const int64_t frames = player->timeline().frameCount();
        for (int64_t i = 0; i < frames; ++i) {
            run.SetFrameTime(player->NextFrame());
            run.Step();
            if (trace && i % 30 == 0) Trace(i);
        }
    }
    GameManager* gm() const {
        jl::GameObject* o = jl::GameObject::FindWithTag("GameController");
        return o ? o->GetComponent<GameManager>() : nullptr;
    }
    jl::GameObject* vehicle() const { return gm() ? gm()->player : nullptr; }

    jl::HeadlessRunner run;
    std::optional<jl::InputPlayer> player;

private:
    void Trace(int64_t frame) const {
        const jl::GameObject* v = vehicle();
        if (!v) return;
        const jl::Vec3 p = v->transform().position();
        const jl::Vec3 e = v->transform().eulerAngles();
        const GameManager& g = *gm();

        std::printf("frame %4lld  pos %8.2f %6.2f %8.2f  yaw %6.1f  speed %5.1f  %s%s%s%s%s\n",
                    static_cast<long long>(frame), p.x, p.y, p.z, e.y,
                    g.m_vehicle ? g.m_vehicle->speed() : 0.0f, g.Penumpang ? "P" : "-",
                    g.Pickup ? "C" : "-", g.KapalBuka ? "B" : "-", g.KapalTutup ? "T" : "-",
                    g.KapalMaju ? "M" : "-");
    }
    bool trace = false;
};

}  // namespace

// From the spawn point north along the ring to the first stop, pulled in to the kerb, the
// take-passengers button touched: the stop's three passengers get in and ride with the car. In
// the hatchback they vanish into it at the door; in the bus they walk to their seats and sit.
TEST(JobScripts, DriveToAStopAndTakeThePassengersByTouch) {
    struct Case {
        const char* script;
        int carId;
        bool seated;
    };
    for (const Case c : {Case{"passengers.txt", 0, false}, Case{"passengers_bus.txt", 4, true}}) {
        SCOPED_TRACE(c.script);
        ScriptRun s(c.script, c.carId);
        jl::GameObject* stop = Named("HalteCincin");
        ASSERT_TRUE(stop);
        jl::Transform* group = stop->transform().Find("Penumpang");
        ASSERT_TRUE(group);
        s.Play();
        GameManager* gm = s.gm();
        ASSERT_TRUE(gm && gm->player);
        const auto* sensor = gm->player->GetComponent<PenumpangManager>();
        EXPECT_EQ(group->parent(), &sensor->pickupPoint->transform()) << "the group rides along";
        EXPECT_TRUE(gm->rotateKiri) << "the left doors opened";
        EXPECT_FALSE(gm->ButtonBukaPintu->activeSelf()) << "the stop has served";
        ASSERT_EQ(group->childCount(), 3);
        for (int i = 0; i < group->childCount(); ++i) {
            jl::GameObject& p = group->GetChild(i)->gameObject();
            EXPECT_EQ(p.GetComponent<WaypointMover>()->currentWaypoint, -1)
                << p.name() << " reached the end of its seat path";
            EXPECT_EQ(p.activeSelf(), c.seated) << p.name();
            if (c.seated) {
                EXPECT_TRUE(p.GetComponent<PenumpangMover>()->inSpecialAction) << "sitting";
                EXPECT_TRUE(p.GetComponent<jl::Animator>()->IsInState("sit"));
            }
        }
    }
}

// The scripts touch the job buttons where the HUD lays them out; nothing else of the HUD may lie
// over them there (scripted points: passengers 850,470; cargo 850,380; door 850,290; sail 850,200).
TEST(JobScripts, TheJobButtonsAreFreeToTouchWhereTheScriptsTouchThem) {
    ScriptRun s("passengers.txt", 0);
    s.run.Step(2);
    struct Button {
        const char* name;
        jl::Vec2 touch;
    };
    for (const Button b : {Button{"ButtonBukaPintu", {850, 470}}, Button{"ButtonPickup", {850, 380}},
                           Button{"ButtonPintuKapal", {850, 290}}, Button{"ButtonKapal", {850, 200}}}) {
        jl::GameObject* button = Named(b.name);
        ASSERT_TRUE(button) << b.name;
        button->SetActive(true);  // until the scene loop's next frame hides it again
        jl::Canvas::ForceUpdateCanvases();
        const jl::GameObject* top = jl::EventSystem::RaycastTop(b.touch);
        EXPECT_TRUE(top && top->transform().IsChildOf(button->transform()))
            << b.name << " is covered by " << (top ? top->name() : "nothing");
    }
}

// From the spawn point to the first pick-up point in the pick-up: north up the ring road, west
// along the harbour road over the level crossing (waiting while the train passes) and onto the
// warehouse's pad; the load button touched: the crates ride on the bed in place of the tyre and
// jerrycans the pick-up started with.
TEST(JobScripts, LoadCargoAtTheWarehouseByTouch) {
    ScriptRun s("cargo.txt", 2);
    jl::GameObject* point = Named("GudangPeti");
    ASSERT_TRUE(point);
    jl::GameObject* crates = &point->transform().GetChild(1)->gameObject();
    s.Play();
    GameManager* gm = s.gm();
    ASSERT_TRUE(gm && gm->player);
    const auto* sensor = gm->player->GetComponent<PickupManager>();
    const jl::Transform& load = sensor->pickupPoint->transform();
    ASSERT_EQ(load.childCount(), 1) << "one cargo carried";
    EXPECT_EQ(&load.GetChild(0)->gameObject(), crates);
    EXPECT_NEAR(jl::Distance(crates->transform().localPosition(), jl::Vec3(0)), 0, 1e-4f);
    EXPECT_FALSE(gm->ButtonPickup->activeSelf()) << "the point has served";
}

// From the spawn point to the ferry and across the bay: north to the harbour, east along the
// west pier to the ferry terminal, the open-door button at the ramp, aboard, the sail button at
// the bow, across with the car on the deck, and off over the bow at the east pier.
TEST(JobScripts, CrossTheBayOnTheFerry) {
    ScriptRun s("ferry.txt", 0);
    s.Play();
    GameManager* gm = s.gm();
    ASSERT_TRUE(gm && gm->player);
    jl::GameObject* ferry = Named("Kapal1");
    ASSERT_TRUE(ferry);
    EXPECT_EQ(ferry->GetComponent<WaypointMover>()->currentWaypoint, -1) << "it crossed";
    EXPECT_EQ(gm->player->transform().parent(), nullptr) << "let go at the far side";
    EXPECT_FALSE(gm->Laut) << "not in the sea";
    EXPECT_GT(gm->player->transform().position().x, 195) << "off the ferry, on the east pier";
}
