// Anchored layout at several screen sizes, the canvas scale, what the canvas queues for drawing
// (order, top-left pixels, fill, group alpha, rotation) and enlarged touch targets.
#include "platform/draw2d.h"
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;

// Reads its screen position once, in Start, as a steering wheel takes its centre.
class StartReader : public Component {
    JL_COMPONENT(StartReader, Component)
    Vec3 seen{-1};
    // If layout ran after Start, the wrong position would stay in seen, because nothing reads it
    // again. The initial -1 remains if Start never runs.
    void Start() override { seen = transform().position(); }
};
void StartReader::Reflect(TypeBuilder<StartReader>&) {}
JL_REGISTER(StartReader)

namespace {

// Changes the screen size and leaves the other options at their defaults. Tests that pass no
// options count on a 1280x720 screen in their expected pixels.
EngineOptions Size(int w, int h) {
    EngineOptions o;
    o.width = w;
    o.height = h;
    return o;
}

// Anchors are fractions of the parent's rect and pos is the pivot's offset from them. The size is
// added to the span between the anchors: with equal anchors it is the size itself, with 0…1
// anchors it is the difference from the parent.
RectTransform* Add(GameObject* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos,
                   Vec2 size) {
    GameObject* o = GameObject::Create(name, &parent->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = aMin;
    rt->anchorMax = aMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// Compares within a thousandth of a pixel. The meaning of y depends on the caller: screenRect()
// counts from the bottom of the screen, queued quads from the top.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.w, w, 1e-3f) << what;
    EXPECT_NEAR(r.h, h, 1e-3f) << what;
}

TEST(UiLayout, AnchoredRectsFollowTheScreenSize) {
    struct Case {
        int w, h;
        float s;  // expected scale
    };
    // All three sizes keep the 16:9 shape of 1280x720, so the width and height ratios agree and
    // the scale does not depend on how the canvas weighs them.
    for (const Case c : {Case{1280, 720, 1}, Case{2560, 1440, 2}, Case{640, 360, 0.5f}}) {
        HeadlessRunner run(1 / 60.f, Size(c.w, c.h));
        GameObject* canvas = MakeCanvas();
        const float W = float(c.w), H = float(c.h), s = c.s;
        RectTransform* corner = Add(canvas, "corner", {0, 0}, {0, 0}, {0, 0}, {20, 20}, {200, 100});
        RectTransform* topRight =
            Add(canvas, "topRight", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50});
        // Anchors at opposite corners span the canvas, and -40 with a centred pivot takes 20 units
        // off each side. At 2560x1440 the scale is 2, so the rect starts at 40, 40 and is 2480
        // pixels wide.
        RectTransform* inset =
            Add(canvas, "inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
        RectTransform* panel =
            Add(canvas, "panel", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {300, 300});
        // A child of the panel, not of the canvas: it stretches along the panel's bottom edge. The
        // width comes from the anchors (300 + 0), the height from the size alone (0 + 50).
        RectTransform* strip =
            Add(&panel->gameObject(), "strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50});
        run.Step(1);

        SCOPED_TRACE(fmt::format("{}x{}", c.w, c.h));
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-5f);
        ExpectRect(corner->screenRect(), 20 * s, 20 * s, 200 * s, 100 * s, "corner");
        // The pivot is the rect's own top right corner, 20 units in from the screen's, so the left
        // edge lies 20 + 100 units from the right and the bottom edge 20 + 50 from the top.
        ExpectRect(topRight->screenRect(), W - 120 * s, H - 70 * s, 100 * s, 50 * s, "top right");
        ExpectRect(inset->screenRect(), 20 * s, 20 * s, W - 40 * s, H - 40 * s, "inset");
        ExpectRect(panel->screenRect(), W / 2 - 150 * s, H / 2 - 150 * s, 300 * s, 300 * s,
                   "panel");
        ExpectRect(strip->screenRect(), W / 2 - 150 * s, H / 2 - 150 * s, 300 * s, 50 * s,
                   "strip in the panel");
        EXPECT_NEAR(strip->size().x, 300, 1e-3f) << "size in canvas units";
        // The transform sits on the pivot, in screen pixels.
        EXPECT_EQ(Vec2(corner->transform().position()), Vec2(20 * s, 20 * s));
        EXPECT_EQ(Vec2(topRight->transform().position()), Vec2(W - 20 * s, H - 20 * s));
        EXPECT_EQ(Vec2(panel->transform().position()), Vec2(W / 2, H / 2));
    }
}

TEST(UiLayout, ScaleMatchesWidthHeightOrBetween) {
    HeadlessRunner run(1 / 60.f, Size(1600, 720));  // wider than the reference
    Canvas* canvas = MakeCanvas()->GetComponent<Canvas>();
    // The ratios are 1600 / 1280 = 1.25 for the width and 720 / 720 = 1 for the height. Halfway is
    // their geometric mean, about 1.118; the plain average, 1.125, would fail the tolerance.
    const std::pair<float, float> cases[] = {{0, 1.25f}, {1, 1}, {0.5f, std::sqrt(1.25f)}};
    for (auto [match, scale] : cases) {
        canvas->matchWidthOrHeight = match;
        // No frame is stepped after the field changes, so scaleFactor() has to answer from the
        // current settings rather than from the last layout.
        EXPECT_NEAR(canvas->scaleFactor(), scale, 1e-5f) << match;
    }
    canvas->screenMatchMode = ScreenMatchMode::Expand;  // the smaller ratio: the height's
    EXPECT_NEAR(canvas->scaleFactor(), 1, 1e-5f);
    canvas->scaleWithScreenSize = false;
    EXPECT_EQ(canvas->scaleFactor(), 1);
}

// Expand fits the whole reference layout on every screen shape: the canvas is never narrower nor
// lower than the reference.
TEST(UiLayout, ExpandKeepsTheReferenceOnEveryScreenShape) {
    struct Case {
        int w, h;
        float scale;
    };
    // The smaller ratio decides. 800x480 gives 0.625 and 0.667, so the width wins; 2400x1080 gives
    // 1.875 and 1.5, so the height does.
    for (const Case c : {Case{1280, 720, 1}, Case{1920, 1080, 1.5f}, Case{800, 480, 0.625f},
                         Case{720, 1280, 0.5625f}, Case{2400, 1080, 1.5f}}) {
        HeadlessRunner run(1 / 60.f, Size(c.w, c.h));
        Canvas* canvas = MakeCanvas()->GetComponent<Canvas>();
        canvas->screenMatchMode = ScreenMatchMode::Expand;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
        // Pixels divided by the scale are canvas units: 2400 / 1.5 = 1600, wider than the
        // reference. The small allowance covers float rounding when a side fits exactly.
        EXPECT_GE(c.w / canvas->scaleFactor(), 1280 - 1e-3f);
        EXPECT_GE(c.h / canvas->scaleFactor(), 720 - 1e-3f);
    }
}

TEST(UiLayout, PositionsAreFinalWhenStartRuns) {
    HeadlessRunner run(1 / 60.f);
    RectTransform* rt =
        Add(MakeCanvas(), "wheel", {1, 0}, {1, 0}, Vec2(0.5f), {-200, 200}, {256, 256});
    StartReader* reader = rt->gameObject().AddComponent<StartReader>();
    run.Step(1);
    // The anchor is the bottom right corner, so x is 1280 - 200 = 1080. The position is that of
    // the centred pivot, so the size of 256 does not enter.
    EXPECT_EQ(reader->seen, Vec3(1080, 200, 0));
}

TEST(UiDraw, QueuesTheCanvasInHierarchyOrderWithTopLeftPixels) {
    HeadlessRunner run(1 / 60.f);
    GameObject* canvas = MakeCanvas();
    RectTransform* back = Add(canvas, "back", {0, 0}, {0, 0}, {0, 0}, {20, 20}, {200, 100});
    back->gameObject().AddComponent<Image>()->color = Color(1, 0, 0, 0.5f);
    // No RectTransform is set up for the gauge, so it is expected to take over the whole rect of
    // its parent.
    Image* gauge = GameObject::Create("gauge", &back->transform())->AddComponent<Image>();
    gauge->fillMethod = FillMethod::Radial360;
    gauge->fillAmount = 0.5f;
    gauge->fillOrigin = 2;
    Text* label = GameObject::Create("label", &back->transform())->AddComponent<Text>();
    label->text = "123 km/h";
    label->fontSize = 30;
    label->alignment = TextAlign::LowerRight;
    RectTransform* later = Add(canvas, "later", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    later->gameObject().AddComponent<Image>();
    later->transform().SetLocalEulerAngles({0, 0, -30});  // turned clockwise by 30°
    // Two ways to hide a picture: this one switches off the whole object, the next just its Image
    // component. Neither may reach the queue.
    Add(canvas, "off", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10})
        ->gameObject()
        .AddComponent<Image>()
        ->gameObject()
        .SetActive(false);
    Add(canvas, "disabled", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10})
        ->gameObject()
        .AddComponent<Image>()
        ->SetEnabled(false);
    run.Step(1);

    const auto& q = Draw2D::queued();
    // Has to stop the test on failure, because the indexes below rely on it. The order is back,
    // its children gauge and label, then later: a parent comes before its children, and they come
    // before its next sibling.
    ASSERT_EQ(q.size(), 4u) << "inactive and disabled pictures are not drawn";
    EXPECT_FALSE(q[0].isText);
    // The queue counts y from the top: the rect's upper edge is at 20 + 100 from the bottom, so
    // 720 - 120 = 600.
    ExpectRect(q[0].quad.rect, 20, 600, 200, 100, "back, from the top");
    EXPECT_EQ(q[0].quad.color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(q[1].quad.fill, FillMethod::Radial360);
    EXPECT_EQ(q[1].quad.fillAmount, 0.5f);
    EXPECT_EQ(q[1].quad.fillOrigin, 2);
    ExpectRect(q[1].quad.rect, 20, 600, 200, 100, "the gauge fills its parent");
    ASSERT_TRUE(q[2].isText);
    EXPECT_EQ(q[2].text.text, "123 km/h");
    EXPECT_EQ(q[2].text.size, 30);
    EXPECT_EQ(q[2].text.align, TextAlign::LowerRight);
    ExpectRect(q[3].quad.rect, 1180, 0, 100, 100, "top right");
    // The sign flips together with the y axis: -30 in the transform, where positive angles turn
    // counterclockwise, is queued as +30 clockwise.
    EXPECT_NEAR(q[3].quad.rotation, 30, 1e-3f);
    // The pivot's y is mirrored as well: (1, 1) from the bottom left becomes (1, 1 - 1) from the
    // top left.
    EXPECT_EQ(q[3].quad.pivot, Vec2(1, 0)) << "pivot from the top-left";
}

TEST(UiDraw, TextSizeScalesWithTheCanvas) {
    HeadlessRunner run(1 / 60.f, Size(2560, 1440));
    Text* t = MakeCanvas()->AddComponent<Text>();
    t->text = "x";
    t->fontSize = 24;
    run.Step(1);
    ASSERT_EQ(Draw2D::queued().size(), 1u);
    // The font size is in canvas units and the queued one in pixels: 2560 / 1280 = 2, and 24 * 2 =
    // 48.
    EXPECT_EQ(Draw2D::queued()[0].text.size, 48);
}

TEST(UiDraw, NestedCanvasGroupsMultiplyAlpha) {
    HeadlessRunner run(1 / 60.f);
    GameObject* canvas = MakeCanvas();
    GameObject* outer = GameObject::Create("outer", &canvas->transform());
    auto* g1 = outer->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    GameObject* inner = GameObject::Create("inner", &outer->transform());
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->AddComponent<Image>()->color = Color(1, 1, 1, 0.8f);
    run.Step(1);
    ASSERT_EQ(Draw2D::queued().size(), 1u);
    // The picture's own alpha is multiplied by both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(Draw2D::queued()[0].quad.color.w, 0.2f, 1e-6f);

    g1->alpha = 0;  // a hidden panel queues nothing
    run.Step(1);
    EXPECT_TRUE(Draw2D::queued().empty());
    g1->alpha = 1 + 1;  // read clamped: hide/show toggles that add ±1 stay in range
    run.Step(1);
    ASSERT_EQ(Draw2D::queued().size(), 1u);
    // The outer 2 counts as 1, which leaves 0.8 * 1 * 0.5 = 0.4. Without the clamp it would be
    // 0.8.
    EXPECT_NEAR(Draw2D::queued()[0].quad.color.w, 0.4f, 1e-6f);
}

TEST(UiDraw, CanvasesDrawBySortingOrder) {
    HeadlessRunner run(1 / 60.f);
    GameObject* top = MakeCanvas();
    // The canvas created first gets the higher order, so creation order alone would queue the two
    // the wrong way round.
    top->GetComponent<Canvas>()->sortingOrder = 5;
    top->AddComponent<Image>()->color = Color(0, 0, 1, 1);
    MakeCanvas()->AddComponent<Image>()->color = Color(1, 0, 0, 1);
    run.Step(1);
    ASSERT_EQ(Draw2D::queued().size(), 2u);
    EXPECT_EQ(Draw2D::queued()[0].quad.color, Color(1, 0, 0, 1));
    EXPECT_EQ(EventSystem::RaycastTop({5, 5}), top) << "the last drawn takes the pointer";
}

TEST(UiTargets, SmallTargetsCatchPressesNearbyButExactHitsWin) {
    HeadlessRunner run(1 / 60.f);
    GameObject* canvas = MakeCanvas();
    GameObject* small = MakeElement(canvas, "small", {600, 300}, {20, 20}).object;  // 600…620
    small->AddComponent<Image>();
    GameObject* big = MakeElement(canvas, "big", {630, 250}, {200, 120}).object;  // from x 630
    big->AddComponent<Image>();
    run.Step(1);
    EXPECT_EQ(EventSystem::RaycastTop({610, 310}), small);
    // The point is 10 units left of small and 15 above it, and outside big, so no picture is hit
    // exactly.
    EXPECT_EQ(EventSystem::RaycastTop({590, 335}), small) << "within the enlarged area";
    // This point is 15 units right of small, about as near as the one before, but it lies inside
    // big, which starts at 630.
    EXPECT_EQ(EventSystem::RaycastTop({635, 310}), big) << "a real hit beats an enlarged one";
    EXPECT_EQ(EventSystem::RaycastTop({560, 310}), nullptr) << "beyond 64 units";
}

}  // namespace
