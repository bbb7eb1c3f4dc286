// Sliders (press and drag, whole numbers, direction, notification with the value) and toggles.
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;
using Calls = std::vector<std::string>;

namespace {

// A slider across 100…1100 (x) at y 100…140, with fill and handle in a sliding area that
// covers the same span; values bound to the probe without an argument.
const char* kScene = R"({"objects": [
    {"id": "gm", "name": "GM", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "slider", "name": "Slider", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [100, 100], "sizeDelta": [1000, 40]},
            {"type": "Image"},
            {"type": "Slider", "minValue": -5, "maxValue": 5, "value": 0, "wholeNumbers": true,
             "fillRect": "#fill", "handleRect": "#handle",
             "onValueChanged": [{"target": "#gm", "method": "TombolFloat"}]}],
         "children": [
            {"name": "Area", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [0, 0]}],
             "children": [
                {"id": "fill", "name": "Fill", "components": [
                    {"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Image"}]},
                {"id": "handle", "name": "Handle", "components": [
                    {"type": "RectTransform", "sizeDelta": [30, 0]}, {"type": "Image"}]}]}]},
        {"name": "Toggle", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [100, 400], "sizeDelta": [80, 80]},
            {"type": "Image"},
            {"type": "Toggle", "isOn": true, "graphic": "#check",
             "onValueChanged": [{"target": "#gm", "method": "TombolBool"}]}],
         "children": [{"id": "check", "name": "Check", "components": [{"type": "Image"}]}]}]}]})";

// Builds the scene above for each test and steps one frame, so the sliding area has its size
// before the first touch arrives. The probe sits on the first root of the file.
class Sliders : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<GameObject*> roots;
        ASSERT_TRUE(BuildFromText(run.world(), kScene, "sliders.json", roots));
        for (GameObject* r : roots) run.world().Activate(*r);
        probe = roots[0]->GetComponent<UiProbe>();
        slider = Named(run.world(), "Slider")->GetComponent<Slider>();
        run.Step(1);
    }
    // The default y of 120 runs along the middle of the slider, which covers 100…140.
    void Frame(void (*what)(int, Vec2), float x, float y = 120) {
        what(0, {x, y});
        run.Step(1);
    }
    HeadlessRunner run{1 / 60.f};
    UiProbe* probe = nullptr;
    Slider* slider = nullptr;
};

TEST_F(Sliders, PressAndDragSetWholeNumbersAndNotifyWithTheValue) {
    Frame(Down, 100 + 0.72f * 1000);  // 72 %: 2.2 → 2
    EXPECT_EQ(slider->value, 2);
    Frame(MoveTo, 100 + 0.74f * 1000);  // 2.4 → still 2: no notification
    // The low end plus a tenth of the range: -5 + 0.1 * 10 = -4.
    Frame(MoveTo, 100 + 0.1f * 1000);   // -4
    Frame(MoveTo, 2000);                // past the end: 5
    Frame(MoveTo, 2000, 600);           // far off the slider, still dragging
    Frame(Up, 2000, 600);
    // This is the low end of the slider, so a drag that had not ended would set -5 and add a
    // fourth call.
    Frame(MoveTo, 100);  // not pressed any more
    // Three frames stay at the upper end, but 5 is reported once, because a notification needs a
    // changed value.
    EXPECT_EQ(probe->calls, (Calls{"float 2", "float -4", "float 5"}));
    EXPECT_EQ(slider->value, 5);
}

TEST_F(Sliders, FillAndHandleFollowTheValue) {
    slider->SetValue(2.5f);  // whole numbers: 2 (exact halves to even)
    run.Step(1);
    EXPECT_EQ(slider->value, 2);
    EXPECT_EQ(probe->calls, Calls{"float 2"});
    // The value 2 as a fraction of the range: (2 + 5) / 10.
    const float n = 0.7f;
    auto* fill = Named(run.world(), "Fill")->GetComponent<RectTransform>();
    auto* handle = Named(run.world(), "Handle")->GetComponent<RectTransform>();
    // The fill grows by its upper anchor, so its width follows the sliding area: 0.7 * 1000 = 700
    // pixels. The handle's pivot sits at the same fraction, x = 800.
    EXPECT_NEAR(fill->anchorMax.x, n, 1e-6f);
    EXPECT_NEAR(fill->screenRect().w, n * 1000, 1e-3f);
    EXPECT_NEAR(handle->screenPivot().x, 100 + n * 1000, 1e-3f);
    // Grabbing the handle off its centre keeps the value; dragging moves it by the drag.
    slider->wholeNumbers = false;
    // The handle is 30 wide and centred on 800, so 809 still grabs it. Taken as a plain position,
    // 809 would give 2.09, which rounding would hide; that is why whole numbers are switched off
    // first.
    Frame(Down, 100 + n * 1000 + 9);
    EXPECT_EQ(slider->value, 2);
    // 100 of the 1000 pixels are a tenth of the range of 10, so the value rises by 1.
    Frame(MoveTo, 100 + n * 1000 + 109);
    EXPECT_NEAR(slider->value, 3, 1e-4f);
}

TEST_F(Sliders, CodeSetsValuesClampedWithOrWithoutNotice) {
    slider->SetValue(99);
    EXPECT_EQ(slider->value, 5);
    slider->SetValueWithoutNotify(-99);
    EXPECT_EQ(slider->value, -5);
    slider->SetValue(-5);  // unchanged: no notice
    // Only the first call notifies: the second is silent by choice, the third changes nothing.
    EXPECT_EQ(probe->calls, Calls{"float 5"});
}

TEST_F(Sliders, FractionalValuesAndReversedDirection) {
    slider->wholeNumbers = false;
    slider->direction = SliderDirection::RightToLeft;
    // From the right, x = 350 is at 0.75 of the track: -5 + 0.75 * 10 = 2.5. With whole numbers
    // left on, the half would be rounded away.
    Frame(Down, 100 + 0.25f * 1000);  // a quarter from the left is 75 % of the way
    EXPECT_NEAR(slider->value, 2.5f, 1e-5f);
}

TEST_F(Sliders, NonInteractableSliderStaysPut) {
    slider->interactable = false;
    // On an interactable slider these two positions would give -3 and 3, so any reaction would
    // show in the value.
    Frame(Down, 300);
    Frame(MoveTo, 900);
    EXPECT_EQ(slider->value, 0);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Sliders, ToggleFlipsOnClickAndShowsItsMark) {
    Image* check = Named(run.world(), "Check")->GetComponent<Image>();
    // The centre of the toggle, which covers 100…180, 400…480. Press and release at one point make
    // a click, and as the scene starts it switched on, the first click reports false.
    Frame(Down, 140, 440);
    Frame(Up, 140, 440);
    EXPECT_EQ(probe->calls, Calls{"bool false"});
    // The mark is hidden by disabling its Image component; the object itself is not what is
    // checked.
    EXPECT_FALSE(check->enabled());
    Frame(Down, 140, 440);
    Frame(Up, 140, 440);
    EXPECT_EQ(probe->calls, (Calls{"bool false", "bool true"}));
    EXPECT_TRUE(check->enabled());
}

}  // namespace
