// The colour picker: hue from the ring, saturation and value from the square, by touch; every
// change reaches the listeners and the bindings once.
#include "platform/color_picker.h"
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;

namespace {

// A 200 × 200 picker with its centre at (300, 300): the ring spans radii 84 … 100, the square
// ±57 around the centre.
const char* kScene = R"({"objects": [
    {"id": "gm", "name": "GM", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Picker", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
            {"type": "ColorPicker", "value": [1, 1, 1, 1],
             "onValueChanged": [{"target": "#gm", "method": "TombolNone"}]}]}]}]})";

class ColourPicker : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<GameObject*> roots;
        ASSERT_TRUE(BuildFromText(run.world(), kScene, "picker.json", roots));
        for (GameObject* r : roots) run.world().Activate(*r);
        probe = roots[0]->GetComponent<UiProbe>();
        picker = Named(run.world(), "Picker")->GetComponent<ColorPicker>();
        picker->AddListener([this](Color c) { heard.push_back(c); });
        run.Step(1);
    }
    void Tap(Vec2 at) {
        Down(0, at);
        run.Step(1);
        Up(0, at);
        run.Step(1);
    }
    HeadlessRunner run{1 / 60.f};
    UiProbe* probe = nullptr;
    ColorPicker* picker = nullptr;
    std::vector<Color> heard;
};

bool Near(Color a, Color b) {
    return glm::length(a - b) < 0.02f;
}

}  // namespace

TEST(ColorConversion, HsvRoundTrips) {
    struct Case {
        Color rgb;
        float h, s, v;
    };
    for (const Case c : {Case{{1, 0, 0, 1}, 0, 1, 1}, Case{{0, 1, 0, 1}, 1 / 3.f, 1, 1},
                         Case{{0, 0, 1, 1}, 2 / 3.f, 1, 1}, Case{{1, 1, 1, 1}, 0, 0, 1},
                         Case{{0.5f, 0.25f, 0.25f, 1}, 0, 0.5f, 0.5f}}) {
        float h, s, v;
        ColorToHsv(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-4f);
        EXPECT_NEAR(s, c.s, 1e-4f);
        EXPECT_NEAR(v, c.v, 1e-4f);
        EXPECT_TRUE(Near(HsvToColor(h, s, v), c.rgb));
    }
}

TEST_F(ColourPicker, TheRingPicksTheHueAndTheSquareTheShade) {
    Tap({300, 300 + 57});  // the middle of the square's top: half saturated, full value
    EXPECT_TRUE(Near(picker->value, {1, 0.5f, 0.5f, 1}));
    Tap({300 - 57, 300 + 57});  // its top-left corner: white
    EXPECT_TRUE(Near(picker->value, {1, 1, 1, 1}));
    Tap({300 + 92, 300});  // the ring at the right: a quarter round from red at the top
    EXPECT_NEAR(picker->hue(), 0.25f, 0.01f);
    Tap({300 + 57, 300 + 57});  // the square's top-right corner: the hue itself
    EXPECT_TRUE(Near(picker->value, HsvToColor(0.25f, 1, 1)));
    Tap({300 + 57, 300 - 57});  // bottom right: black
    EXPECT_TRUE(Near(picker->value, {0, 0, 0, 1}));
    EXPECT_EQ(heard.size(), 5u) << "each tap, once";
    EXPECT_EQ(probe->Take().size(), 5u);
}

TEST_F(ColourPicker, ADragAroundTheRingTurnsTheHue) {
    picker->SetValue({1, 0, 0, 1});
    heard.clear();
    Down(0, {300, 300 + 92});
    run.Step(1);
    MoveTo(0, {300 - 92, 300});  // a quarter round the other way: three quarters
    run.Step(1);
    MoveTo(0, {300 - 10, 300});  // the finger leaves the ring: still the hue it holds
    run.Step(1);
    Up(0, {300 - 10, 300});
    run.Step(1);
    EXPECT_NEAR(picker->hue(), 0.75f, 0.01f);
    EXPECT_NEAR(picker->saturation(), 1, 1e-4f);
    EXPECT_FALSE(heard.empty());
}

TEST_F(ColourPicker, SetValueNotifiesOnlyAChange) {
    picker->SetValue({0, 0, 1, 1});
    picker->SetValue({0, 0, 1, 1});
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_NEAR(picker->hue(), 2 / 3.f, 1e-4f);
    Tap({50, 50});  // outside the control: nothing
    EXPECT_EQ(heard.size(), 1u);
}
