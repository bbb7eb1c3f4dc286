// Small props: the blinking label's timing, the driver's steering pose, spinning props, the
// arrow, random pictures and liveries, and colliders told to ignore each other.
#include "world/props.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/scene_text.h"
#include "platform/animation.h"
#include "platform/assets.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace jl;

// At 60 frames a second, half a second is exactly 30 frames, which is why the toggle times can be
// held to a tenth of a millisecond. The 75 steps cover about 1.23 s after the first frame: room
// for the toggles at 0, 0.5 and 1 s, but not for the one at 1.5 s.
TEST(Props, BlinkerTogglesAtZeroHalfAndOneSecond) {
    HeadlessRunner run(1.0f / 60.0f);
    GameObject* label = GameObject::Create("Label");
    auto* blinker = GameObject::Create("Blinker")->AddComponent<Blinker>();
    blinker->flashing_Label = label;
    std::vector<float> toggles;
    // Read before the first step; otherwise the toggle at time zero would go unseen.
    bool shown = label->activeSelf();
    float started = -1;
    for (int i = 0; i < 75; ++i) {
        run.Step();
        if (started < 0) started = Time::time();  // the blinker's first frame
        if (label->activeSelf() != shown) {
            shown = label->activeSelf();
            toggles.push_back(Time::time() - started);
        }
    }
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_NEAR(toggles[0], 0.0f, 1e-4f) << "the first call changes the initial state";
    EXPECT_NEAR(toggles[1], 0.5f, 1e-4f);
    EXPECT_NEAR(toggles[2], 1.0f, 1e-4f);
    EXPECT_FALSE(label->activeSelf());
    Destroy(&blinker->gameObject());
    run.Step(60);
    EXPECT_FALSE(label->activeSelf()) << "the repeating call ends with the blinker";
}

TEST(Props, DriverSteerParameterFollowsTheHorizontalAxis) {
    HeadlessRunner run;
    AnimatorController controller;
    // The parameter has to exist in the controller for the script's value to be stored and read
    // back; its default of 0.5 is the centred wheel.
    controller.parameters.push_back({"Steer", AnimatorController::ParameterType::Float, 0.5f});
    controller.states.push_back({});
    controller.states[0].name = "Steer";
    GameObject* driver = GameObject::Create("Driver");
    auto* animator = driver->AddComponent<Animator>();
    animator->controller = &controller;
    auto* script = driver->AddComponent<DriverControllerScript>();
    // The pad is announced first, under the id 1 that the axis events below refer to.
    InputEvents::Push(InputEvent{InputEvent::Type::JoystickAdded, 1, 0, Vec3(0), "pad"});
    struct Case {
        float axis, steer;
    };
    // The axis range -1 to 1 is mapped onto 0 to 1 as (axis + 1) / 2: 0.5 gives 1.5 / 2 = 0.75.
    for (const Case c : {Case{-1, 0}, Case{0, 0.5f}, Case{0.5f, 0.75f}, Case{1, 1}}) {
        InputEvents::Push(InputEvent::JoystickAxis(1, 0, c.axis));
        run.Step();
        EXPECT_FLOAT_EQ(animator->GetFloat("Steer"), c.steer) << "axis " << c.axis;
    }
    EXPECT_EQ(script->animator, animator) << "taken from its own object";
}

TEST(Props, RotateGameObjectTurnsPerPhysicsStepAboutWorldOrOwnAxes) {
    HeadlessRunner run(0.02f);
    // Frame and physics step must be equally long, so that each run.Step() makes one physics step
    // of 90 * 0.02 = 1.8°.
    ASSERT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    // Tipped by 90° so that the object's own Y axis no longer matches the world's; upright, both
    // modes would give the same result.
    const Quat tilted = Euler(90, 0, 0);
    auto make = [&](bool local) {
        GameObject* o = GameObject::Create(local ? "Local" : "World");
        o->transform().SetRotation(tilted);
        auto* r = o->AddComponent<RotateGameObject>();
        r->rot_speed_y = 90;
        r->local = local;
        return o;
    };
    GameObject* world = make(false);
    GameObject* local = make(true);
    run.Step();
    EXPECT_NEAR(Angle(world->transform().rotation(), tilted), 1.8f, 1e-3f);
    // Multiplying from the left turns about the world axis, from the right about the object's own
    // axis.
    const Quat expectedWorld = AngleAxis(1.8f, kUp) * tilted;
    const Quat expectedLocal = tilted * AngleAxis(1.8f, kUp);
    EXPECT_NEAR(Angle(world->transform().rotation(), expectedWorld), 0, 0.01f);
    EXPECT_NEAR(Angle(local->transform().rotation(), expectedLocal), 0, 0.01f);
    // With the step already made this is 50 steps, 50 * 1.8 = 90°. The tolerance is wider because
    // rounding adds up over the steps.
    run.Step(49);  // one second: a quarter turn
    EXPECT_NEAR(Angle(world->transform().rotation(), AngleAxis(90, kUp) * tilted), 0, 0.05f);
    EXPECT_NEAR(Angle(local->transform().rotation(), tilted * AngleAxis(90, kUp)), 0, 0.05f);
}

TEST(Props, ArrowTurnsAroundOnceAboutItsOwnVertical) {
    HeadlessRunner run;
    GameObject* o = GameObject::Create("Arrow");
    o->transform().SetEulerAngles(Vec3(0, 30, 0));
    o->AddComponent<Arrow>();
    // Ten steps for a single half turn, 30 + 180 = 210. Were it repeated in every step, the ten
    // half turns would cancel out and leave 30.
    run.Step(10);
    EXPECT_NEAR(o->transform().eulerAngles().y, 210, 1e-3f);
}

TEST(Props, RandomImageShowsOneOfItsPicturesOrLeavesTheImage) {
    HeadlessRunner run;
    std::vector<std::unique_ptr<Texture>> pictures;
    std::vector<Texture*> sprites;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(Texture::Solid(Color(i / 4.0f, 0, 0, 1)));
        sprites.push_back(pictures.back().get());
    }
    std::set<Texture*> seen;
    // With four equally likely pictures, the chance that 40 draws miss one of them is about 4 in
    // 100,000, so the check that all four were seen is dependable.
    for (int i = 0; i < 40; ++i) {
        GameObject* o = GameObject::Create("Picture");
        auto* image = o->AddComponent<Image>();
        o->AddComponent<RandomImage>()->sprites = sprites;
        run.Step();
        ASSERT_NE(std::find(sprites.begin(), sprites.end(), image->sprite), sprites.end());
        seen.insert(image->sprite);
    }
    EXPECT_EQ(seen.size(), 4u);
    GameObject* o = GameObject::Create("Keeps");
    auto* image = o->AddComponent<Image>();
    image->sprite = sprites[2];
    // No sprites are given, so there is nothing to draw from and the image keeps the picture it
    // had.
    o->AddComponent<RandomImage>();
    run.Step();
    EXPECT_EQ(image->sprite, sprites[2]);
}

// A picture named in a scene that is not there: one line names it, the image never goes blank,
// and an image whose pictures are all missing keeps its own.
TEST(Props, RandomImageLeavesOutPicturesThatDidNotLoad) {
    HeadlessRunner run;
    // Capturing starts before the scene is built, because the missing pictures are reported while
    // it is being built; the counts are checked before any frame runs.
    LogCapture log;
    const auto roots = test::BuildObjects(R"(
      {"name": "Tips", "children": [
        {"name": "Tip", "components": [{"type": "Image"}, {"type": "RandomImage", "sprites":
          ["hud/tips/wipers", "hud/tips/no_such_tip", "hud/tips/lamps"]}]},
        {"name": "Lost", "components": [{"type": "Image", "sprite": "hud/tips/camera"},
          {"type": "RandomImage", "sprites": ["hud/tips/gone", "hud/tips/gone_too"]}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(log.Count("no_such_tip"), 1);
    // no_such_tip, gone and gone_too; the pictures that exist add no line.
    EXPECT_EQ(log.Count("missing asset"), 3) << "one line per missing picture";
    const Texture* wipers = Assets::Load<Texture>("hud/tips/wipers");
    const Texture* lamps = Assets::Load<Texture>("hud/tips/lamps");
    ASSERT_TRUE(wipers && lamps);
    std::set<const Texture*> seen;
    for (int i = 0; i < 30; ++i) {
        // Each copy makes its own draw in the step that follows. Thirty draws between two pictures
        // practically always show both.
        GameObject* copy = Instantiate(*test::Named("Tip"));
        run.Step();
        const Texture* shown = copy->GetComponent<Image>()->sprite;
        ASSERT_TRUE(shown == wipers || shown == lamps) << "draw " << i;
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(test::Named("Lost")->GetComponent<Image>()->sprite, Assets::Load<Texture>("hud/tips/camera"));
}

TEST(Props, RandomTextureAIPutsAPackagedLiveryOnTheSharedMaterial) {
    HeadlessRunner run;
    Material body;
    std::set<std::string> paths;
    for (int i = 0; i < 30; ++i) {
        // All the cars share one material, so each new car replaces the livery of the one before
        // and the checks read the latest draw.
        GameObject::Create("Car")->AddComponent<RandomTextureAI>()->vehicleMaterial = &body;
        run.Step();
        ASSERT_NE(body.mainTexture, nullptr);
        const std::string& path = body.mainTexture->path();
        ASSERT_EQ(path.rfind("Livery/Livery-", 0), 0u) << path;
        // The prefix "Livery/Livery-" is 14 characters long, so the number starts at index 14.
        const int n = std::stoi(path.substr(14));
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 49);
        // Rebuilding the path from the parsed number exposes padding: "07" would parse as 7 and no
        // longer match.
        EXPECT_EQ(path, "Livery/Livery-" + std::to_string(n)) << "no leading zeros";
        paths.insert(path);
    }
    // Thirty draws from fifty liveries give about 23 different ones on average, so more than ten
    // leaves a wide margin for chance.
    EXPECT_GT(paths.size(), 10u);
}

TEST(Props, RandomTextureAIWithoutThePictureLeavesNoMainTexture) {
    // Kept as a copy, so it still holds the old root after SetRoot() and can be put back at the
    // end.
    const std::string root = Assets::Root();
    Assets::Clear();  // liveries loaded by earlier tests would be found in the cache
    Assets::SetRoot(::testing::TempDir());
    {
        HeadlessRunner run;
        LogCapture cap;
        Texture old;
        Material body;
        // Starts with a picture, so the null below shows that a failed load clears the texture
        // rather than leaving the old one.
        body.mainTexture = &old;
        GameObject::Create("Car")->AddComponent<RandomTextureAI>()->vehicleMaterial = &body;
        run.Step();
        EXPECT_EQ(body.mainTexture, nullptr);
        EXPECT_TRUE(cap.Contains("Livery/Livery-"));
    }
    // Restored only after the block has ended the runner and the log capture. The second Clear()
    // keeps what was cached under the temporary root from reaching later tests.
    Assets::SetRoot(root);
    Assets::Clear();
}

TEST(Props, IgnoreCollisionsLetsABodyFallThroughTheListedCollider) {
    // The run without the component is the control: it shows that the slab does carry the crate
    // when nothing is ignored.
    for (const bool ignore : {false, true}) {
        HeadlessRunner run(0.02f);
        GameObject::Create("Ground")->AddComponent<PlaneCollider>();
        GameObject* slab = GameObject::Create("Slab");
        // One unit high and centred at 0.5, the slab stands on the ground with its top at 1. The
        // crate's centre therefore rests at 1.5 on the slab, or at 0.5 on the ground.
        slab->transform().SetPosition(Vec3(0, 0.5f, 0));
        auto* slabBox = slab->AddComponent<BoxCollider>();
        slabBox->size = Vec3(4, 1, 4);
        slab->AddComponent<Rigidbody>()->mass = 50;
        GameObject* crate = GameObject::Create("Crate");
        crate->transform().SetPosition(Vec3(0, 3, 0));
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>();
        if (ignore) crate->AddComponent<IgnoreCollisions>()->ignoreCollisionWith = {slabBox};
        // Two seconds; the fall of 2.5 m to the ground takes about 0.7 s, which leaves the crate
        // time to settle.
        run.Step(100);
        // Ignoring the slab, the crate falls through it onto the ground.
        EXPECT_NEAR(crate->transform().position().y, ignore ? 0.5f : 1.5f, 0.05f) << ignore;
    }
}
