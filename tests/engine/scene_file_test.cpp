// Scene and template files: loading, references across included files, deep copies, and the one
// error line a bad file gives.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "probe.h"

using namespace jl;

// The loader reads these values by name. Another name is refused with the list of known ones,
// "Slow, Fast".
enum class LinkMode { Slow, Fast };
JL_ENUM_NAMES(LinkMode, "Slow", "Fast")

namespace {

// Has fields of many kinds the loader must fill: references to objects, transforms and components,
// a number, an enum, a list, a colour and an event.
class Linker : public Component {
    JL_COMPONENT(Linker, Component)
    GameObject* other = nullptr;
    // Set inside a template to the template's own object, so a copy can be checked for pointing at
    // itself and not at the source.
    GameObject* self = nullptr;
    Transform* child = nullptr;
    Probe* probe = nullptr;
    int count = 0;
    LinkMode mode = LinkMode::Slow;
    std::vector<Vec3> points;
    Color tint{1};
    Event onPress;
};
// These strings are the keys a scene file must use. A key that is not listed, such as "cuont",
// makes the load fail.
void Linker::Reflect(TypeBuilder<Linker>& b) {
    b.Field("other", &Linker::other).Field("self", &Linker::self).Field("child", &Linker::child);
    b.Field("probe", &Linker::probe).Field("count", &Linker::count).Field("mode", &Linker::mode);
    b.Field("points", &Linker::points).Field("tint", &Linker::tint).Field("onPress", &Linker::onPress);
}
JL_REGISTER(Linker)

struct SceneFiles : ::testing::Test {
    HeadlessRunner run;
    // Builds from text in memory; "bad.json" is the name given for error lines. Objects are
    // activated after the whole text has been built, so Awake cannot run while references are
    // still open.
    bool Load(const std::string& text) {
        // Some tests call Load many times, and pointers from an earlier call must not be activated
        // again.
        roots.clear();
        const bool ok = BuildFromText(run.world(), text, "bad.json", roots);
        for (GameObject* r : roots) run.world().Activate(*r);
        return ok;
    }
    std::vector<GameObject*> roots;
};

}  // namespace

TEST_F(SceneFiles, LoadsFieldsReferencesIncludesAndTemplates) {
    ASSERT_TRUE(run.LoadScene("EngineTest"));
    GameObject* a = GameObject::FindWithTag("Player");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
    const Vec3 f = a->transform().forward();
    // Allows a small error because the vector comes out of a rotation, while the position above is
    // compared exactly.
    EXPECT_NEAR(f.x, 1, 1e-5);  // Euler (0, 90, 0) turns +Z into +X
    auto* l = a->GetComponent<Linker>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 7);
    EXPECT_EQ(l->mode, LinkMode::Fast);
    ASSERT_EQ(l->points.size(), 2u);
    EXPECT_EQ(l->points[1], Vec3(2, 0, 3));
    // The expected value is a byte over 255: 128 gives about 0.502.
    EXPECT_NEAR(l->tint.y, 128 / 255.0f, 1e-6);
    ASSERT_NE(l->other, nullptr);
    EXPECT_EQ(l->other->name(), "B");  // from the included file
    // Fires the event as loaded from the scene. The value is then read on B, so the binding has to
    // reach across the include as well.
    InvokeAll(l->onPress);
    EXPECT_EQ(l->other->GetComponent<Probe>()->value, 5);

    GameObject* w = GameObject::Find("W1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->transform().position(), Vec3(10, 0, 0));
    auto* wl = w->GetComponent<Linker>();
    // Compares addresses, so a reference left pointing into the template would fail even if the
    // two objects looked alike.
    EXPECT_EQ(wl->self, w);  // references inside a template point into the copy
    ASSERT_NE(wl->child, nullptr);
    EXPECT_EQ(wl->child->parent(), &w->transform());
    // This is a world position: the 10 in x comes from W1, the 1 in y from the child.
    EXPECT_EQ(wl->child->position(), Vec3(10, 1, 0));
    EXPECT_EQ(wl->probe, wl->child->gameObject().GetComponent<Probe>());
}

TEST_F(SceneFiles, AnObjectOfOneFileJoinsAParentOfAnother) {
    // The included file's object goes under "hud" of the including file, after its own child.
    ASSERT_TRUE(Load(R"({"include": ["test/engine/extra_child.json"],
                         "objects": [{"id": "hud", "name": "HUD", "active": false,
                                      "children": [{"name": "Own"}]}]})"));
    GameObject* hud = nullptr;
    // Searches by name, so the test does not depend on the order in which the including and the
    // included file add their roots.
    for (GameObject* r : roots)
        if (r->name() == "HUD") hud = r;
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->transform().childCount(), 2);
    // Index 1, because "Own" was there first and the object from the other file is appended.
    const Transform* extra = hud->transform().GetChild(1);
    EXPECT_EQ(extra->gameObject().name(), "Extra");
    EXPECT_EQ(extra->localPosition(), Vec3(4, 5, 6)) << "its local values are kept";
    EXPECT_FALSE(extra->gameObject().activeInHierarchy()) << "it follows its new parent";
    // Cleared after loading, so the count of 1 below shows that Awake came from this activation.
    // Had the probe woken during the load, the count would be 0.
    ProbeLog::lines().clear();
    hud->SetActive(true);
    EXPECT_TRUE(extra->gameObject().activeInHierarchy());
    EXPECT_EQ(std::count_if(ProbeLog::lines().begin(), ProbeLog::lines().end(),
                            [](const std::string& l) { return l.starts_with("extra.Awake"); }),
              1);
}

TEST_F(SceneFiles, InstantiateMakesIndependentDeepCopies) {
    const Prefab* prefab = Assets::Load<Prefab>("test/engine/widget");
    ASSERT_NE(prefab, nullptr);
    GameObject* x = Instantiate(*prefab, Vec3(1, 0, 0), kIdentity);
    // Copies the live object x, not the prefab, so both sources of Instantiate are covered.
    GameObject* y = Instantiate(*x);
    EXPECT_NE(x->GetInstanceID(), y->GetInstanceID());
    auto* lx = x->GetComponent<Linker>();
    auto* ly = y->GetComponent<Linker>();
    // The reference to itself has been redirected to the copy; a plain copy of the pointer would
    // still give x.
    EXPECT_EQ(ly->self, y);
    EXPECT_NE(ly->probe, lx->probe);
    // Changed in y alone. The 3 read back from x and from the prefab shows that neither shares the
    // component.
    ly->count = 99;
    EXPECT_EQ(lx->count, 3);
    EXPECT_EQ(prefab->root().GetComponent<Linker>()->count, 3);  // the template is untouched
    // Counts x and y; the object held by the prefab is not part of the search.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Widget").size(), 2u);
}

// `children` nested `levels` deep, each level one object.
std::string NestedChildren(int levels) {
    // One level gives {"objects": [{"children": []}]}. A level adds two levels of JSON, an object
    // and a list, plus two for the outer pair: 101 levels make 204, below the parser's limit of
    // 256, so the loader's own limit of 100 answers. 20000 levels stop in the parser.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

TEST_F(SceneFiles, BadFilesFailWholeWithOneLineNamingFilePathAndFault) {
    // message needs to be just a part of the logged line. That is why the deeply nested texts
    // appear twice, once for the start of the line and once for its reason, and why "column" can
    // stand without its number.
    struct Case {
        std::string json;
        const char* message;
    };
    // An error names the file it is in: the faulty include is reported under its own path, not as
    // bad.json, and a template loop under the file that closes it. An object without a name
    // appears as 'GameObject', as in the case where "#k" has no Probe.
    const Case cases[] = {
        {R"({"objects": [{"name": "x", "components": [{"type": "NoSuch"}]}]})",
         "bad.json: /objects/0/components/0/type: unknown component 'NoSuch'"},
        {R"({"objects": [{"components": [{"type": "Linker", "cuont": 1}]}]})",
         "bad.json: /objects/0/components/0/cuont: unknown field 'cuont' of Linker"},
        {R"({"objects": [{"components": [{"type": "Linker", "count": "7"}]}]})",
         "bad.json: /objects/0/components/0/count: wrong type: expected an integer, got a string"},
        {R"({"objects": [{"components": [{"type": "Linker", "other": "#ghost"}]}]})",
         "bad.json: /objects/0/components/0/other: dangling reference '#ghost'"},
        {R"({"objects": [{"id": "k", "components": [{"type": "Linker", "probe": "#k"}]}]})",
         "bad.json: /objects/0/components/0/probe: dangling reference: object 'GameObject' has no Probe"},
        {R"({"objects": [{"components": [{"type": "Linker", "mode": "Medium"}]}]})",
         "bad.json: /objects/0/components/0/mode: unknown name 'Medium' (known: Slow, Fast)"},
        {R"({"objects": [{"children": [{"components": [{"type": "Linker", "points": [[1, 2]]}]}]}]})",
         "bad.json: /objects/0/children/0/components/0/points/0: wrong type: expected a list of 3 numbers, got a list"},
        {R"({"objects": [{"nmae": "typo"}]})", "bad.json: /objects/0/nmae: unknown key 'nmae' of an object"},
        {"{\"objects\": [\n  {\"name\": }\n]}", "bad.json: malformed JSON at line 2, column"},
        {R"({"include": ["test/engine/bad_include.json"], "objects": [{"name": "outer"}]})",
         "test/engine/bad_include.json: /objects/0/components/0/type: unknown component 'NoSuchThing'"},
        {R"({"objects": [{"template": "test/engine/none"}]})",
         "bad.json: /objects/0/template: template 'test/engine/none' could not be loaded"},
        // Templates that contain themselves, directly or through another.
        {R"({"objects": [{"template": "test/engine/self_template"}]})",
         "test/engine/self_template.json: /object/children/0/template: template "
         "'test/engine/self_template' contains itself "
         "(test/engine/self_template > test/engine/self_template)"},
        {R"({"objects": [{"template": "test/engine/loop_a"}]})",
         "test/engine/loop_b.json: /object/template: template 'test/engine/loop_a' contains "
         "itself (test/engine/loop_a > test/engine/loop_b > test/engine/loop_a)"},
        // Nesting that would overflow the stack of a recursive reader.
        {NestedChildren(20000), "bad.json: malformed JSON at line 1, column"},
        {NestedChildren(20000), "lists and objects nested deeper than 256 levels"},
        {NestedChildren(101),
         "bad.json: /objects/0/children/0/children/0/.../children/0/children/0/children/0: "
         "children nested deeper than 100 levels"},
        {NestedChildren(101), "children nested deeper than 100 levels"},
        // Absurd numbers.
        {R"({"objects": [{"components": [{"type": "ProceduralMesh", "shape": "Sphere", "segments": 2147483647}]}]})",
         "bad.json: /objects/0/components/0/segments: value 2147483647 is out of range (1 to 1024)"},
        {R"({"objects": [{"scale": [1, 0, 1]}]})",
         "bad.json: /objects/0/scale: value 0 is out of range (above 0)"},
        {R"({"objects": [{"scale": [-1, 1, 1]}]})",
         "bad.json: /objects/0/scale: value -1 is out of range (above 0)"},
        {R"({"objects": [{"components": [{"type": "SphereCollider", "radius": 0}]}]})",
         "bad.json: /objects/0/components/0/radius: value 0 is out of range (above 0)"},
        {R"({"objects": [{"components": [{"type": "Rigidbody", "mass": -5}]}]})",
         "bad.json: /objects/0/components/0/mass: value -5 is out of range (above 0)"},
        {R"({"objects": [{"components": [{"type": "WheelCollider", "radius": 0}]}]})",
         "bad.json: /objects/0/components/0/radius: value 0 is out of range (above 0)"},
        {R"({"objects": [{"position": [5E55555555555, 0, 0]}]})",
         "bad.json: malformed JSON: number overflow parsing '5E55555555555'"},
        // Paths that would leave the assets folder.
        {R"({"include": ["../../../etc/passwd"]})",
         "bad.json: /include/0: '../../../etc/passwd' is not a path inside the assets folder"},
        {R"({"objects": [{"template": "/etc/passwd"}]})",
         "bad.json: /objects/0/template: '/etc/passwd' is not a path inside the assets folder"},
        {R"({"objects": [{"components": [{"type": "MeshFilter", "mesh": "mesh/../../x"}]}]})",
         "bad.json: /objects/0/components/0/mesh: 'mesh/../../x' is not a path inside the assets "
         "folder"},
        {R"({"objects": [{"name": "x", "parent": "#ghost"}]})",
         "bad.json: /objects/0/parent: dangling reference '#ghost'"},
        {R"({"objects": [{"name": "x", "parent": "hud"}]})",
         "bad.json: /objects/0/parent: expected a reference \"#id\""},
        {R"({"objects": [{"id": "a", "children": [{"name": "y", "parent": "#a"}]}]})",
         "bad.json: /objects/0/children/0/parent: \"parent\" belongs to objects at the top of a file"},
    };
    for (const Case& c : cases) {
        // Taken anew for each case and compared at the end, so a file that fails late must also
        // remove the objects it had already built.
        const size_t before = run.world().objects().size();
        LogCapture cap;
        // The text is cut to 200 characters because the 20000-level case is several hundred
        // thousand characters long.
        EXPECT_FALSE(Load(c.json)) << c.json.substr(0, 200);
        // Must be an ASSERT: the message below calls back() on the lines, which is not allowed on
        // an empty list.
        ASSERT_GE(cap.lines().size(), 1u) << c.json.substr(0, 200);
        EXPECT_TRUE(cap.Contains(c.message))
            << "expected: " << c.message << "\ngot: " << cap.lines().back().text;
        // Keeps the line readable for deep paths too; the 101-level case shows the middle of its
        // path shortened to "...".
        for (const LoggedLine& line : cap.lines()) EXPECT_LT(line.text.size(), 400u) << line.text;
        EXPECT_EQ(run.world().objects().size(), before) << "a half-loaded scene stayed: " << c.json;
    }
}

// A missing asset leaves its field empty (the scene goes on) and the line names the scene file
// and the place that asked for it.
TEST_F(SceneFiles, MissingAssetsAreLoggedWithTheFileAndPlaceThatNamedThem) {
    struct Case {
        const char* component;
        const char* field;
        const char* path;
    };
    // One case per kind of asset: a mesh, a picture and a sound.
    const Case cases[] = {
        {"MeshFilter", "mesh", "mesh/no_such_mesh"},
        {"Image", "sprite", "Livery/no_such_picture"},
        {"AudioSource", "clip", "sounds/no_such_sound"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        // Doubled braces come out as single ones in fmt. The object "x" in front moves the
        // component under test to /objects/1, so a path that always said index 0 would fail.
        const std::string json = fmt::format(
            R"({{"objects": [{{"name": "x"}}, {{"components": [{{"type": "{}", "{}": "{}"}}]}}]}})",
            c.component, c.field, c.path);
        // Load must succeed here, unlike with a malformed path or an unknown field, which reject
        // the whole file.
        EXPECT_TRUE(Load(json)) << json;
        // Exactly one line per missing asset, so a second attempt that logs again would fail the
        // test.
        EXPECT_EQ(cap.Count(fmt::format("missing asset '{}'", c.path)), 1) << json;
        EXPECT_TRUE(cap.Contains(
            fmt::format("named at bad.json: /objects/1/components/0/{}", c.field)))
            << (cap.lines().empty() ? "no line" : cap.lines().back().text);
    }
}

TEST_F(SceneFiles, MissingSceneKeepsTheCurrentOne) {
    ASSERT_TRUE(run.LoadScene("EngineTest"));
    LogCapture cap;
    SceneManager::LoadScene("NoSuchScene");
    // The frame gives the request its SceneSwitch phase; the checks below read the state after it.
    run.Step(1);
    EXPECT_NE(GameObject::Find("A"), nullptr);
    EXPECT_TRUE(cap.Contains("scenes/NoSuchScene.json: missing file"));
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineTest");
}

TEST_F(SceneFiles, AsyncLoadReportsProgressOverFramesThenSwaps) {
    ASSERT_TRUE(run.LoadScene("EngineTest"));
    GameObject* keep = GameObject::Create("keeper");
    // Marks the object to outlive the swap; it is looked up again at the end.
    DontDestroyOnLoad(keep);
    GameObject* old = GameObject::Find("A");
    // The scene is replaced by a fresh load of itself, so an "A" exists before and after. The id
    // tells the two apart, and it is saved because the old pointer is dead after the swap.
    const int oldId = old->GetInstanceID();
    auto op = SceneManager::LoadSceneAsync("EngineTest");
    std::vector<float> progress;
    // The limit of 10 frames ends the loop if the load never finishes; the list comparison then
    // fails.
    while (!op->isDone() && progress.size() < 10) {
        run.Step(1);
        progress.push_back(op->progress());
    }
    // progress reaches 1.0 one frame before isDone turns true, so the loop takes a fourth step and
    // records 1.0 twice.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 0.9f, 1.0f, 1.0f}));
    EXPECT_FALSE(IsAliveObject(oldId));
    EXPECT_NE(GameObject::Find("A"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
}

TEST_F(SceneFiles, SendMessageReachesEveryComponentWithTheOperation) {
    GameObject* o = GameObject::Create("o");
    auto* p1 = o->AddComponent<Probe>();
    auto* p2 = o->AddComponent<Probe>();
    // Has no Ping, so it is passed over and not counted: the result is 2 although the object
    // carries three added components.
    o->AddComponent<Linker>();
    EXPECT_EQ(o->SendMessage("Ping", 3), 2);
    EXPECT_EQ(p1->value, 3);
    EXPECT_EQ(p2->value, 3);
    EXPECT_EQ(o->SendMessage("Ping", 2.0f), 2);  // a float argument converts for an int operation
    EXPECT_EQ(p1->value, 2);
    // With no receiver the call returns 0, so the caller can tell that nothing happened.
    EXPECT_EQ(o->SendMessage("Nobody"), 0);
}

TEST_F(SceneFiles, WeakReferencesReadNullAfterTheSweep) {
    GameObject* o = GameObject::Create("o");
    Weak<GameObject> w = o;
    Weak<Probe> wp = o->AddComponent<Probe>();
    Destroy(o);
    // Destroy does not take effect until the frame's Destroy phase, so the reference still holds
    // here.
    EXPECT_TRUE(w);
    run.Step(1);
    EXPECT_FALSE(w);
    // The component's reference clears as well, although Destroy was given just the object.
    EXPECT_FALSE(wp);
}

TEST_F(SceneFiles, BindingToADestroyedObjectIsSkipped) {
    ASSERT_TRUE(run.LoadScene("EngineTest"));
    auto* l = GameObject::FindWithTag("Player")->GetComponent<Linker>();
    // Removes the target of the binding while l, which sits on the tagged object, stays alive and
    // keeps the event.
    Destroy(l->other);
    // Without this frame the target would still exist, and the call below would reach it.
    run.Step(1);
    InvokeAll(l->onPress);  // the target was swept: nothing is called, nothing is read
    // There is no value to compare; getting here without a crash is the result.
    SUCCEED();
}
