// The world-life content: every template loads, the driving scene's world file builds and runs
// without a warning, its people walk their sidewalks, its animals and flags animate, and the 50
// packaged liveries are there and all different.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/animation.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/render.h"
#include "world/animals.h"
#include "world/flag.h"
#include "world/strobe.h"
#include "world/walkers.h"

using namespace jl;

TEST(WorldContent, TemplatesLoad) {
    HeadlessRunner run;
    // Captures from before the first load, so a line logged by any of the assets below fails the
    // test at the end.
    LogCapture cap;
    for (const char* t :
         {"pedestrian_1", "pedestrian_2", "pedestrian_3", "pedestrian_4", "passenger",
          "person_standing_1", "person_standing_2", "cyclist", "cow", "cow_brown", "cow_walking",
          "goat", "chicken", "flag", "flag_frames", "strobe_lamp", "gauge"})
        EXPECT_NE(Assets::Load<Prefab>(std::string("world/") + t), nullptr) << t;
    const Prefab* frames = Assets::Load<Prefab>("world/flag_frames");
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->root().transform().childCount(), 20);
    for (const char* m : {"world/strobe_lit", "world/strobe_off"})
        EXPECT_NE(Assets::Load<Material>(m), nullptr) << m;
    // Compares pointers: the material has to refer to the very texture object that loading by name
    // returns, not to a second copy.
    EXPECT_EQ(Assets::Load<Material>("world/strobe_lit")->GetTexture("_EmissionMap"),
              Assets::Load<Texture>("world/strobe_sheet"));
    // The message is evaluated only when the check fails, and then there is at least one line, so
    // front() is never called on an empty list.
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
}

TEST(WorldContent, DriveSceneWorldRunsItsPeopleAnimalsFlagsAndStrobes) {
    HeadlessRunner run;
    LogCapture cap;
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromFile(run.world(), "scenes/drive/world.json", roots));
    for (GameObject* r : roots) run.world().Activate(*r);
    // One frame runs before anything is measured, so start-up work does not count as walking.
    run.Step();
    std::vector<WaypointMover*> movers;
    for (GameObject* o : run.world().objects())
        if (auto* m = o->GetComponent<WaypointMover>()) movers.push_back(m);
    // Stops the test if too few are found; with an empty list the loops below would check nothing.
    ASSERT_GE(movers.size(), 30u);
    std::vector<float> walked(movers.size(), 0);
    // 300 frames are 5 seconds at 60 per second. The distance is summed frame by frame, because a
    // walker that turns round on its path could end up close to where it began.
    for (int frame = 0; frame < 300; ++frame) {
        std::vector<Vec3> before;
        for (WaypointMover* m : movers) before.push_back(m->transform().position());
        run.Step();
        for (size_t i = 0; i < movers.size(); ++i)
            walked[i] += Distance(before[i], movers[i]->transform().position());
    }
    for (size_t i = 0; i < movers.size(); ++i) {
        const WaypointMover* m = movers[i];
        EXPECT_NE(m->waypointsHolder, nullptr) << m->gameObject().name();
        EXPECT_GT(walked[i], 3.0f) << m->gameObject().name() << " walks in 5 s";
        // on the ground of its path (the sidewalks stand a kerb above the road)
        float low = 1e9f, high = -1e9f;
        for (int k = 0; k < m->waypointsHolder->count(); ++k) {
            const float y = m->waypointsHolder->At(k)->transform().position().y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // The height has to lie between the lowest and the highest waypoint of the mover's own
        // path, so each one is measured against its own ground and not a common level.
        EXPECT_GE(m->transform().position().y, low - 1e-3f) << m->gameObject().name();
        EXPECT_LE(m->transform().position().y, high + 1e-3f) << m->gameObject().name();
    }
    // One object can count in several groups, as the checks below are independent of each other.
    int people = 0, animals = 0, flags = 0, strobes = 0;
    for (GameObject* o : run.world().objects()) {
        if (auto* w = o->GetComponent<CharacterWalk>()) {
            ++people;
            EXPECT_EQ(w->anim->GetCurrentStateName(0), "walk");
        }
        if (o->GetComponent<IdleFigureController>()) ++animals;
        if (auto* f = o->GetComponent<FlagAnimatedMesh>()) {
            ++flags;
            EXPECT_EQ(f->meshCacheCount, 20);
            EXPECT_GT(f->currentSpeed, 0);
        }
        if (auto* s = o->GetComponent<StroboLamp>()) {
            ++strobes;
            // Exactly one coroutine: none would mean a lamp that does not run, two a lamp started
            // twice.
            EXPECT_EQ(s->RunningCoroutines(), 1);
        }
    }
    // Lower bounds, so that adding more life to the scene does not break the test.
    EXPECT_GE(people, 20);
    EXPECT_GE(animals, 30);
    EXPECT_GE(flags, 3);
    EXPECT_GE(strobes, 2);
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
}

TEST(WorldContent, FiftyDistinctLiveries) {
    HeadlessRunner run;
    std::set<size_t> seen;  // hashes of the pictures
    for (int n = 0; n < 50; ++n) {
        const Texture* t = Assets::Load<Texture>("Livery/Livery-" + std::to_string(n));
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->width, 256);
        EXPECT_EQ(t->height, 256);
        // Hashes the raw pixels, not the names, so two files with the same picture collapse into
        // one entry and the set ends up smaller than 50.
        seen.insert(std::hash<std::string_view>{}(
            {reinterpret_cast<const char*>(t->pixels.data()), t->pixels.size()}));
    }
    EXPECT_EQ(seen.size(), 50u);
    // The numbers run from 0 to 49, so a picture numbered 50 would mean more are packaged than
    // expected.
    EXPECT_EQ(Assets::Load<Texture>("Livery/Livery-50"), nullptr);
}
