// State machines on the real engine: the packaged door, wiper, figure and driver controllers,
// plus small controllers built here where exact numbers show the blending rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/time.h"
#include "world/walkers.h"

using namespace jl;

namespace {

float Signed(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}
float Yaw(const GameObject& o) {
    return Signed(o.transform().localEulerAngles().y);
}
float Pitch(const Transform& t) {
    return Signed(t.localEulerAngles().x);
}

// A clip turning the animated object about Y from a to b degrees over length seconds.
std::unique_ptr<AnimationClip> Turn(float a, float b, float length, bool loop) {
    auto c = std::make_unique<AnimationClip>();
    c->name = "turn";
    c->length = length;
    c->loop = loop;
    c->tracks.push_back({"", false, {}, {{0, Vec3(0, a, 0)}, {length, Vec3(0, b, 0)}}, {}});
    return c;
}

// Builds the figure layout the packaged figure controllers animate.
GameObject* Figure(AnimatorController* controller) {
    GameObject* root = GameObject::Create("Figure");
    Transform* body = &GameObject::Create("Body", &root->transform())->transform();
    body->SetLocalPosition(Vec3(0, 0.95f, 0));
    for (const char* limb : {"Head", "ArmL", "ArmR", "LegL", "LegR"})
        GameObject::Create(limb, body);
    root->AddComponent<Animator>()->controller = controller;
    return root;
}

class Animators : public ::testing::Test {
protected:
    GameObject* Door(float restYaw = 0) {
        GameObject* o = GameObject::Create("Pintu");
        o->transform().SetLocalEulerAngles(Vec3(0, restYaw, 0));
        o->AddComponent<Animator>()->controller = Assets::Load<AnimatorController>("anim/door");
        return o;
    }
    HeadlessRunner run{0.05f};  // 20 frames a second: times land on whole frames
};

}  // namespace

TEST_F(Animators, DoorOpensWithBukaAndClosesWithTutupAboutItsHinge) {
    GameObject* door = Door(30);  // hinged at an angle: the turn is relative to it
    auto* anim = door->GetComponent<Animator>();
    run.Step(2);
    EXPECT_EQ(anim->GetCurrentStateName(0), "Tutup");
    EXPECT_NEAR(Yaw(*door), 30, 0.01f) << "starts closed";

    anim->Play("Buka");
    struct At {
        int frames;
        float yaw;
    };
    for (const At at : {At{6, 30 + 37.5f}, At{6, 30 + 75}, At{20, 30 + 75}}) {
        run.Step(at.frames);
        EXPECT_NEAR(Yaw(*door), at.yaw, 0.3f);
    }
    EXPECT_TRUE(anim->IsInState("Buka"));
    EXPECT_GE(anim->GetNormalizedTime(0), 1.0f);

    anim->Play("Tutup");
    run.Step(6);
    EXPECT_NEAR(Yaw(*door), 30 + 37.5f, 0.3f);
    run.Step(6);
    EXPECT_NEAR(Yaw(*door), 30, 0.3f);
    EXPECT_EQ(anim->GetCurrentStateName(), "Tutup");
}

TEST_F(Animators, PlayingTheCurrentStateDoesNotRestartIt) {
    GameObject* door = Door();
    auto* anim = door->GetComponent<Animator>();
    run.Step();
    for (int i = 0; i < 3; ++i) anim->Play("Tutup");  // the ferry plays it every frame
    run.Step();
    EXPECT_NEAR(Yaw(*door), 0, 0.01f) << "a closed door stays closed";

    anim->Play("Buka");
    for (int i = 0; i < 4; ++i) {
        run.Step();
        anim->Play("Buka");
    }
    EXPECT_NEAR(Yaw(*door), 25, 0.3f) << "0.2 s of 0.6 s: four frames, not one";
    anim->Play("Buka", 0, 0.0f);  // an explicit time does jump
    run.Step();
    EXPECT_NEAR(Yaw(*door), 6.25f, 0.3f);
}

TEST_F(Animators, DoorsSharingAControllerKeepTheirOwnState) {
    GameObject* a = Door();
    GameObject* b = Door();
    run.Step();
    a->GetComponent<Animator>()->Play("Buka");
    run.Step(12);
    EXPECT_NEAR(Yaw(*a), 75, 0.3f);
    EXPECT_NEAR(Yaw(*b), 0, 0.01f);
    EXPECT_EQ(b->GetComponent<Animator>()->GetCurrentStateName(), "Tutup");
}

TEST_F(Animators, ANewControllerStartsFromTheAuthoredPose) {
    GameObject* door = Door(30);
    auto* anim = door->GetComponent<Animator>();
    anim->Play("Buka");
    run.Step(20);
    ASSERT_NEAR(Yaw(*door), 105, 0.3f);
    anim->controller = Assets::Load<AnimatorController>("anim/ramp");
    anim->Play("Buka");
    run.Step(15);  // half of the ramp's 1.5 s
    EXPECT_NEAR(Yaw(*door), 30, 0.3f) << "the old controller's turn is undone";
    EXPECT_NEAR(Pitch(door->transform()), 37.5f, 0.3f);
}

TEST_F(Animators, CrossFadeBlendsFromThePoseOfItsStartAndLandsInTheTarget) {
    AnimatorController c;
    auto still = Turn(0, 0, 1, true), spin = Turn(0, 100, 1, true);
    c.states = {{"still", still.get(), 1, -1, {}}, {"spin", spin.get(), 1, -1, {}}};
    GameObject* o = GameObject::Create("spinner");
    auto* anim = o->AddComponent<Animator>();
    anim->controller = &c;
    run.Step();

    // A tenth of still's 1 s length, entering spin at 40 % of its cycle.
    anim->CrossFade("spin", 0.1f, 0, 0.4f);
    EXPECT_EQ(anim->GetCurrentStateName(0), "spin");
    EXPECT_TRUE(anim->IsInTransition(0));
    run.Step();  // halfway: from 0° towards spin at 0.45 s (45°)
    EXPECT_NEAR(Yaw(*o), 22.5f, 0.3f);
    run.Step();  // landed: spin alone at 0.5 s
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(Yaw(*o), 50, 0.3f);
    EXPECT_NEAR(anim->GetNormalizedTime(), 0.5f, 0.001f);

    // Into the current state again: blends from where it is into a new phase.
    anim->CrossFadeInFixedTime("spin", 0.1f, 0, 0.1f);
    run.Step();  // halfway between 50° and spin at 0.15 s
    EXPECT_NEAR(Yaw(*o), (50 + 15) / 2.0f, 0.3f);
    run.Step();
    EXPECT_NEAR(Yaw(*o), 20, 0.3f);
}

TEST_F(Animators, ADisabledAnimatorHoldsItsPoseAndGoesOnWhenEnabled) {
    GameObject* wiper = GameObject::Create("WiperKiri");
    auto* anim = wiper->AddComponent<Animator>();
    anim->controller = Assets::Load<AnimatorController>("anim/wiper");
    run.Step(6);  // 0.3 s into a 0.6 s sweep to 80°
    const float at = Signed(wiper->transform().localEulerAngles().z);
    EXPECT_NEAR(at, 40, 0.3f);
    anim->SetEnabled(false);
    run.Step(10);
    EXPECT_EQ(Signed(wiper->transform().localEulerAngles().z), at);
    EXPECT_NEAR(anim->GetNormalizedTime(), 0.25f, 0.001f) << "time stands still too";
    anim->SetEnabled(true);
    run.Step(2);
    EXPECT_NEAR(Signed(wiper->transform().localEulerAngles().z), 53.3f, 0.3f);
}

TEST_F(Animators, SteerParameterPosesTheDriver) {
    GameObject* driver = Figure(Assets::Load<AnimatorController>("anim/driver"));
    auto* anim = driver->GetComponent<Animator>();
    Transform* armL = driver->transform().Find("Body/ArmL");
    ASSERT_NE(armL, nullptr);
    EXPECT_FLOAT_EQ(anim->GetFloat("Steer"), 0.5f);
    struct Case {
        float steer, armRoll;
    };
    for (const Case c : {Case{0, 15}, Case{0.5f, 0}, Case{0.75f, -7.5f}, Case{1, -15}}) {
        anim->SetFloat("Steer", c.steer);
        run.Step(3);  // held there however long it stays
        EXPECT_NEAR(Signed(armL->localEulerAngles().z), c.armRoll, 0.3f) << c.steer;
        EXPECT_NEAR(anim->GetNormalizedTime(), c.steer, 1e-6f);
    }
}

TEST_F(Animators, ExitTimeTransitionsReturnToTheIdleState) {
    GameObject* walker = Figure(Assets::Load<AnimatorController>("anim/pedestrian"));
    GameObject* passenger = Figure(Assets::Load<AnimatorController>("anim/passenger"));
    auto* w = walker->GetComponent<Animator>();
    auto* p = passenger->GetComponent<Animator>();
    run.Step();
    w->Play("sit");
    p->Play("run");
    run.StepSeconds(1.0f);
    EXPECT_TRUE(w->IsInState("sit"));
    EXPECT_TRUE(p->IsInState("run"));
    EXPECT_LT(walker->transform().Find("Body")->localPosition().y, 0.6f) << "seated";
    run.StepSeconds(0.3f);  // the passenger's run lasts two 0.6 s cycles
    EXPECT_TRUE(p->IsInState("idle"));
    run.StepSeconds(4.0f);  // the pedestrian's sit lasts 5 s
    EXPECT_TRUE(w->IsInState("idle1"));
    run.StepSeconds(0.5f);
    EXPECT_NEAR(walker->transform().Find("Body")->localPosition().y, 0.95f, 0.01f);
}

TEST_F(Animators, TriggersFireTransitionsOnceAndAreConsumed) {
    AnimatorController c;
    auto still = Turn(0, 0, 1, true), open = Turn(0, 90, 0.5f, false);
    c.parameters = {{"Go", AnimatorController::ParameterType::Trigger, 0},
                    {"Speed", AnimatorController::ParameterType::Float, 0}};
    AnimatorController::Transition go;
    go.to = 1;
    go.conditions = {{0, AnimatorController::ConditionMode::If, 0}};
    AnimatorController::Transition fast;
    fast.to = 0;
    fast.hasExitTime = true;
    fast.exitTime = 1;
    fast.conditions = {{1, AnimatorController::ConditionMode::Greater, 2}};
    c.states = {{"idle", still.get(), 1, -1, {go}}, {"open", open.get(), 1, -1, {fast}}};
    GameObject* o = GameObject::Create("gate");
    auto* anim = o->AddComponent<Animator>();
    anim->controller = &c;
    run.Step(3);
    EXPECT_TRUE(anim->IsInState("idle"));
    anim->SetTrigger("Go");
    run.Step();
    EXPECT_TRUE(anim->IsInState("open"));
    EXPECT_FALSE(anim->GetBool("Go")) << "taking the transition used the trigger up";
    run.Step(20);
    EXPECT_TRUE(anim->IsInState("open")) << "the way back waits for its condition";
    anim->SetFloat("Speed", 3);
    run.Step();
    EXPECT_TRUE(anim->IsInState("idle"));
}

TEST_F(Animators, UnknownStatesAndParametersWarnOnceAndChangeNothing) {
    GameObject* door = Door();
    auto* anim = door->GetComponent<Animator>();
    LogCapture cap;
    for (int i = 0; i < 5; ++i) {
        anim->Play("Terbang");
        anim->SetFloat("Steer", 1);
        anim->CrossFade("Buka", 0.1f, 3);
    }
    EXPECT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.Count("'Terbang'"), 1);
    EXPECT_EQ(cap.Count("'Steer'"), 1);
    EXPECT_EQ(cap.Count("layer"), 1);
    EXPECT_EQ(anim->GetCurrentStateName(), "Tutup");
}

TEST_F(Animators, AnimationPausesWithTheGameClock) {
    GameObject* door = Door();
    door->GetComponent<Animator>()->Play("Buka");
    run.Step(2);
    const float yaw = Yaw(*door);
    Time::SetTimeScale(0);
    run.Step(5);
    Time::SetTimeScale(1);
    EXPECT_EQ(Yaw(*door), yaw);
}

TEST(AnimationContent, PackagedControllersLoadWithTheStatesTheGameUses) {
    HeadlessRunner run;
    struct Case {
        const char* path;
        std::vector<std::string> states;
    };
    const std::vector<std::string> figure = {"walk", "idle1", "idle",    "run",
                                             "sit",  "eat",   "Take 001"};
    const std::vector<Case> cases = {
        {"anim/door", {"Buka", "Tutup"}},
        {"anim/ramp", {"Buka", "Tutup"}},
        {"anim/barrier", {"KAclose", "KAopen"}},
        {"anim/wiper", {"Wipe"}},
        {"anim/driver", {"Steer"}},
        {"anim/figure", figure},
        {"anim/pedestrian", figure},
        {"anim/passenger", figure},
        {"anim/cyclist", {"Take 001", "idle1", "run"}},
        {"anim/quadruped", {"walk", "idle", "idle1", "run", "eat", "sit"}},
    };
    LogCapture cap;
    for (const Case& c : cases) {
        const AnimatorController* ctrl = Assets::Load<AnimatorController>(c.path);
        ASSERT_NE(ctrl, nullptr) << c.path;
        for (const std::string& s : c.states) {
            const int i = ctrl->FindState(s);
            ASSERT_GE(i, 0) << c.path << " " << s;
            EXPECT_NE(ctrl->states[i].clip, nullptr) << c.path << " " << s;
        }
    }
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
}

TEST(AnimationContent, MalformedFilesFailWholeWithOneLineNamingThem) {
    const auto root = std::filesystem::temp_directory_path() / "jalan_anim_test";
    std::filesystem::create_directories(root / "anim");
    const std::string saved = Assets::Root();
    Assets::SetRoot(root.string());
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"notjson", "{ states: ", "parse"},
        {"nostates", R"({"states": []})", "states"},
        {"badto", R"({"states": [{"name": "a", "transitions": [{"to": "b", "exitTime": 1}]}]})",
         "'b'"},
        {"backwards", R"({"states": [{"name": "a", "clip": {"tracks": [{"rotation":
             [[1, 0, 0, 0], [0, 0, 0, 0]]}]}}]})",
         "backwards"},
        {"steer", R"({"parameters": [{"name": "Steer", "type": "Bool"}],
             "states": [{"name": "a", "timeParameter": "Steer"}]})",
         "Float"},
        {"endless", R"({"states": [{"name": "a", "transitions": [{"to": "a"}]}]})", "exitTime"},
    };
    for (const Case& c : cases) {
        std::ofstream(root / "anim" / (std::string(c.name) + ".anim.json")) << c.text;
        LogCapture cap;
        EXPECT_EQ(Assets::Load<AnimatorController>(std::string("anim/") + c.name), nullptr)
            << c.name;
        ASSERT_EQ(cap.lines().size(), 1u) << c.name;
        EXPECT_TRUE(cap.Contains(std::string(c.name) + ".anim.json")) << c.name;
        EXPECT_TRUE(cap.Contains(c.says)) << c.name << ": " << cap.lines()[0].text;
    }
    Assets::SetRoot(saved);
}

namespace {

// Every local pose below the object, in order.
void Bones(const Transform& t, std::vector<float>& out) {
    for (int i = 0; i < t.childCount(); ++i) {
        const Transform& c = *t.GetChild(i);
        const Vec3 p = c.localPosition();
        const Quat q = c.localRotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        Bones(c, out);
    }
}
std::vector<float> Bones(const GameObject& o) {
    std::vector<float> out;
    Bones(o.transform(), out);
    return out;
}

// Turns its camera round to look along -Z in LateUpdate: after the frame's animation, as a
// camera controller does.
class CameraTurnsLate : public Component {
    JL_COMPONENT(CameraTurnsLate, Component)
    bool turn = false;

protected:
    void LateUpdate() override {
        if (turn) transform().SetRotation(LookRotation(-kForward));
    }
};
void CameraTurnsLate::Reflect(TypeBuilder<CameraTurnsLate>&) {}
JL_REGISTER(CameraTurnsLate)

// A packaged pedestrian with its animator alone at work (no path to walk).
Animator* Pedestrian(Vec3 at, Animator::CullingMode mode) {
    GameObject* o = Instantiate(*Assets::Load<Prefab>("world/pedestrian_1"));
    o->transform().SetPosition(at);
    o->GetComponent<CharacterWalk>()->SetEnabled(false);
    o->GetComponent<WaypointMover>()->SetEnabled(false);
    auto* a = o->GetComponent<Animator>();
    a->cullingMode = mode;
    return a;
}

}  // namespace

// A culling figure out of every camera's view keeps its state machine going with its bones left
// alone; the frame the camera turns to it (in LateUpdate, after the animation phase), it is drawn
// in the very pose of a twin that was animated all along.
TEST_F(Animators, AnUnseenFigureHoldsItsBonesAndComesIntoViewInItsTwinsPose) {
    GameObject* eye = GameObject::Create("Eye");
    auto* cam = eye->AddComponent<Camera>();  // looks along +Z
    Animator* twin = Pedestrian({0, 0, 10}, Animator::CullingMode::AlwaysAnimate);
    Animator* unseen = Pedestrian({0, 0, -10}, Animator::CullingMode::CullUpdateTransforms);
    std::vector<float> drawnTwin, drawnUnseen;
    cam->onPreRender = [&](Camera&) {
        drawnTwin = Bones(twin->gameObject());
        drawnUnseen = Bones(unseen->gameObject());
    };
    run.Step();
    for (Animator* a : {twin, unseen}) a->Play("walk");
    run.Step();
    const std::vector<float> held = Bones(unseen->gameObject());
    run.StepSeconds(1.0f);
    EXPECT_EQ(Bones(unseen->gameObject()), held) << "culled: its bones stay put";
    EXPECT_NE(Bones(twin->gameObject()), held) << "the twin walks";
    EXPECT_FLOAT_EQ(unseen->GetNormalizedTime(), twin->GetNormalizedTime());
    // A transition on exit time fires unseen: the sit lasts 5 s, then back to idle.
    for (Animator* a : {twin, unseen}) a->Play("sit");
    run.StepSeconds(5.5f);
    for (Animator* a : {twin, unseen}) EXPECT_TRUE(a->IsInState("idle1"));
    EXPECT_EQ(Bones(unseen->gameObject()), held);
    for (Animator* a : {twin, unseen}) a->Play("walk");
    run.StepSeconds(0.35f);  // legs apart
    EXPECT_FLOAT_EQ(unseen->GetNormalizedTime(), twin->GetNormalizedTime());

    eye->AddComponent<CameraTurnsLate>()->turn = true;  // to the unseen figure, after animation
    run.Step();
    ASSERT_EQ(drawnUnseen.size(), drawnTwin.size());
    for (size_t i = 0; i < drawnTwin.size(); ++i)
        EXPECT_NEAR(drawnUnseen[i], drawnTwin[i], 1e-5f) << "bone value " << i << " as drawn";
    EXPECT_NE(drawnUnseen, held);
    cam->onPreRender = nullptr;
}

// Which culling figures are posed: those a camera may see, or whose shadow it may see. The camera
// looks along +Z from the origin; a figure 16 m to its right and 10 m ahead is beyond the edge of
// its view, its shadow in view only when the sun throws it to the left.
TEST_F(Animators, AFigureIsPosedWhenItOrItsShadowMayBeInView) {
    struct Case {
        const char* name;
        Vec3 at;
        Vec3 sun;  // where its light goes; zero: no sun
        bool shadows;
        bool posed;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 10}, {0, 0, 0}, false, true},
        {"behind", {0, 0, -10}, {0, 0, 0}, false, false},
        {"beyond the far plane", {0, 0, 1100}, {0, 0, 0}, false, false},
        {"aside, shadow into view", {16, 0, 10}, {-1, -0.4f, 0}, true, true},
        {"aside, shadow away", {16, 0, 10}, {1, -0.4f, 0}, true, false},
        {"aside, a sun without shadows", {16, 0, 10}, {-1, -0.4f, 0}, false, false},
        {"aside, no sun", {16, 0, 10}, {0, 0, 0}, false, false},
    };
    GameObject::Create("Eye")->AddComponent<Camera>();
    for (const Case& c : cases) {
        GameObject* sun = nullptr;
        if (c.sun != Vec3(0)) {
            sun = GameObject::Create("Sun");
            sun->transform().SetRotation(LookRotation(Normalized(c.sun)));
            auto* light = sun->AddComponent<Light>();
            light->lightType = LightType::Directional;
            light->shadows = c.shadows;
        }
        Animator* a = Pedestrian(c.at, Animator::CullingMode::CullUpdateTransforms);
        run.Step();
        a->Play("walk");
        run.Step();
        const std::vector<float> before = Bones(a->gameObject());
        run.Step(3);
        EXPECT_EQ(Bones(a->gameObject()) != before, c.posed) << c.name;
        Destroy(&a->gameObject());
        if (sun) Destroy(sun);
        run.Step();
    }
}
