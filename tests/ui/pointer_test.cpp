// Pointer event triggers: the down → drag → end-of-drag sequence with positions and deltas, the
// drag threshold, "mark the event used", bindings from a scene file and multi-touch routing.
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;
using Calls = std::vector<std::string>;

namespace {

// Gives each test a wheel whose six listeners write every event into log as text. Tests inject
// touches of finger 0, step frames and compare the lines, so the order of events is checked along
// with their data.
class Trigger : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = MakeCanvas();
        wheel = MakeElement(canvas, "Wheel", {500, 200}, {200, 200}).object;  // 500…700, 200…400
        wheel->AddComponent<Image>();
        trigger = wheel->AddComponent<EventTrigger>();
        // Makes one listener per event name. The listener keeps the bare pointer to the name,
        // which is fine for string literals because they live as long as the program.
        auto record = [this](const char* name) {
            return [this, name](PointerEventData& e) {
                // A line reads like "drag 620,300 d16,0 dragging": position, movement since the
                // last frame, and the suffix only while the event's dragging flag is set.
                log.push_back(fmt::format("{} {},{} d{},{}{}", name, e.position.x, e.position.y,
                                          e.delta.x, e.delta.y, e.dragging ? " dragging" : ""));
                // The flag is read when the event arrives, so a test can switch it after the
                // listeners are registered.
                if (useDown && std::string(name) == "down") e.Use();
            };
        };
        using T = EventTriggerType;
        for (auto [type, name] : {std::pair{T::PointerDown, "down"},
                                  {T::PointerUp, "up"},
                                  {T::PointerClick, "click"},
                                  {T::BeginDrag, "begin"},
                                  {T::Drag, "drag"},
                                  {T::EndDrag, "end"}})
            trigger->AddListener(type, record(name));
        run.Step(1);
    }
    // Queues one touch event and runs the frame that handles it. One call is one frame, which is
    // why the deltas in the log are the distance between two calls.
    void Frame(void (*what)(int, Vec2), Vec2 at) {
        what(0, at);
        run.Step(1);
    }
    // Hands over the log and leaves it empty, so each check sees just the events since the
    // previous one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    HeadlessRunner run{1 / 60.f};
    GameObject* wheel = nullptr;
    EventTrigger* trigger = nullptr;
    std::vector<std::string> log;
    bool useDown = false;
};

TEST_F(Trigger, DragSequenceWithPositionsAndDeltas) {
    Frame(Down, {600, 300});
    EXPECT_EQ(Take(), Calls{"down 600,300 d0,0"});
    Frame(MoveTo, {604, 300});
    EXPECT_EQ(Take(), Calls{}) << "4 pixels are no drag yet";
    Frame(MoveTo, {620, 300});
    // The frame that crosses the threshold sends both events, begin first and not yet marked as
    // dragging. The delta is 620 - 604 = 16, counted from the last frame and not from the press at
    // 600.
    EXPECT_EQ(Take(), (Calls{"begin 620,300 d16,0", "drag 620,300 d16,0 dragging"}));
    Frame(MoveTo, {620, 330});
    EXPECT_EQ(Take(), Calls{"drag 620,330 d0,30 dragging"});
    run.Step(1);  // holding still sends nothing
    EXPECT_EQ(Take(), Calls{});
    Frame(MoveTo, {900, 330});  // off the picture: the drag goes on
    EXPECT_EQ(Take(), Calls{"drag 900,330 d280,0 dragging"});
    Frame(Up, {900, 330});
    // The release comes before the end of the drag, and both still carry the dragging flag.
    EXPECT_EQ(Take(), (Calls{"up 900,330 d0,0 dragging", "end 900,330 d0,0 dragging"}))
        << "lifted elsewhere: no click";
}

TEST_F(Trigger, ReleaseWithoutDraggingEndsNoDrag) {
    Frame(Down, {600, 300});
    // About 5.8 pixels from the press (5 across, 3 up), still below the threshold, so the release
    // counts as a click and neither begin nor end is sent.
    Frame(MoveTo, {605, 303});
    Frame(Up, {605, 303});
    EXPECT_EQ(Take(), (Calls{"down 600,300 d0,0", "up 605,303 d0,0", "click 605,303 d0,0"}));
}

TEST_F(Trigger, AUsedPressKeepsThePointerOnTheInterface) {
    EventSystem* es = EventSystem::current();
    for (bool use : {false, true}) {
        useDown = use;
        Frame(Down, {600, 300});
        EXPECT_TRUE(es->IsPointerOverGameObject(0));
        // Outside the wheel, which ends at 700, 400. With the finger still down, only a press
        // marked as used keeps counting as over the interface.
        Frame(MoveTo, {900, 600});
        EXPECT_EQ(es->IsPointerOverGameObject(0), use) << (use ? "used" : "not used");
        Frame(Up, {900, 600});
        EXPECT_FALSE(es->IsPointerOverGameObject(0));
    }
    EXPECT_FALSE(es->IsPointerOverGameObject(0)) << "the claim ends with the touch";
}

TEST_F(Trigger, PressOnAChildReachesTheTriggerAbove) {
    // Placed relative to the wheel, so it covers 580…620, 280…320 on screen and takes the hit at
    // 600, 300. It has no trigger of its own, so the event has to climb to the wheel's.
    GameObject* hub = MakeElement(wheel, "Hub", {80, 80}, {40, 40}).object;
    hub->AddComponent<Image>();
    run.Step(1);
    Frame(Down, {600, 300});
    EXPECT_EQ(Take(), Calls{"down 600,300 d0,0"});
}

TEST_F(Trigger, RemovedListenerHearsNothing) {
    int heard = 0;
    const int id = trigger->AddListener(EventTriggerType::PointerDown,
                                        [&heard](PointerEventData&) { ++heard; });
    trigger->RemoveListener(id);
    Frame(Down, {600, 300});
    EXPECT_EQ(heard, 0);
}

TEST_F(Trigger, DestroyedDuringAPressIsForgotten) {
    Frame(Down, {600, 300});
    Take();
    GameObject* doomed = wheel;
    Destroy(doomed);
    run.Step(1);
    // Moves 50 pixels, enough to start a drag, over the place where the wheel was. If the press
    // still held its old target, begin, drag and up would show in the log.
    Frame(MoveTo, {650, 300});
    Frame(Up, {650, 300});
    EXPECT_EQ(Take(), Calls{});
}

TEST(TriggerFile, BindingsFromASceneFile) {
    HeadlessRunner run(1 / 60.f);
    const char* scene = R"({"objects": [
        {"id": "gm", "name": "GM", "components": [{"type": "UiProbe"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Pad", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [0, 0]},
                {"type": "Image"},
                {"type": "EventTrigger",
                 "onPointerDown": [{"target": "#gm", "method": "TombolString", "arg": "down"}],
                 "onBeginDrag": [{"target": "#gm", "method": "TombolString", "arg": "begin"}],
                 "onEndDrag": [{"target": "#gm", "method": "TombolString", "arg": "end"}]}]}]}]})";
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromText(run.world(), scene, "pad.json", roots));
    // Building leaves the objects to be activated in a separate step. The roots come in file
    // order, so roots[0] below is the probe's object.
    for (GameObject* r : roots) run.world().Activate(*r);
    UiProbe* probe = roots[0]->GetComponent<UiProbe>();
    run.Step(1);
    Down(0, {100, 100});
    run.Step(1);
    MoveTo(0, {200, 100});
    run.Step(1);
    Up(0, {200, 100});
    run.Step(1);
    // The 100 pixel move passes the drag threshold. Drag events and the release have no binding in
    // the scene, so three calls remain.
    EXPECT_EQ(probe->calls, (Calls{"string down", "string begin", "string end"}));
}

}  // namespace
