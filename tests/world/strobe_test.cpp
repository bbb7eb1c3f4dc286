// Strobe lamps: pass colours, sprite-sheet offsets in each frame order, the chain of animations
// and switching by the lamp's material, sampled in the middle of each 0.1 s flipbook step.
#include "world/strobe.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/render.h"
#include "platform/time.h"

using namespace jl;

namespace {

constexpr int kFramesPerStep = 6;  // 10 flipbook frames a second at 60 frames a second

// The lamp holds raw pointers to the materials and textures here, so they have to outlive its use.
// Since `run` is declared first, the engine exists before the textures are made and is destroyed
// after them.
struct Strobe : ::testing::Test {
    HeadlessRunner run{1.0f / 60.0f};
    Material lit, unlit;
    std::unique_ptr<Texture> sheet = Texture::Solid(Color(1)), other = Texture::Solid(Color(1));
    GameObject* lamp = nullptr;
    MeshRenderer* renderer = nullptr;

    // Only the shader name sets the two materials apart; `lit` keeps the default one. The control
    // test switches the lamp by showing one or the other.
    Strobe() { unlit.shader = "Unlit"; }

    // Setting the lamp active comes last, because enabling starts the chain with whatever entries
    // and material are set by then. A second call repoints `lamp` and `renderer`, so `shown()`
    // follows the newest lamp.
    StroboLamp* Lamp(std::vector<TAnimation> animations, bool control = false) {
        lamp = GameObject::Create("Lamp");
        lamp->SetActive(false);  // configured before the lamp first enables
        renderer = lamp->AddComponent<MeshRenderer>();
        renderer->materials = {&lit};
        auto* strobe = lamp->AddComponent<StroboLamp>();
        strobe->Animations = std::move(animations);
        if (control) lamp->AddComponent<ControlStrobo>()->shader1 = "Lit";
        lamp->SetActive(true);
        return strobe;
    }
    static TAnimation Sheet(Texture* t, TOrder order, int passes, int columns, int rows) {
        TAnimation a;
        a.AnimTexture = t;
        a.FramesOrder = order;
        a.PlayCount = passes;
        a.XTiles = columns;
        a.YTiles = rows;
        return a;
    }
    // What the lamp shows in the middle of each of the next `steps` flipbook steps; the current
    // step must have begun in the frame just run (or at enabling).
    template <class F>
    auto Sample(int steps, F read) {
        std::vector<decltype(read())> out;
        // Three frames before the read and three after keep each sample half a step from the
        // nearest change, so a switch landing one frame early or late does not alter the result.
        // `read` must return by value, since its type becomes the vector's element type.
        for (int i = 0; i < steps; ++i) {
            run.Step(kFramesPerStep / 2);
            out.push_back(read());
            run.Step(kFramesPerStep - kFramesPerStep / 2);
        }
        return out;
    }
    // Looked up again on each call, because the renderer's material is replaced during a test: by
    // the lamp's own copy, or by `SetSharedMaterial`.
    Material& shown() { return *renderer->sharedMaterial(); }
    std::vector<Vec2> Offsets(int steps) {
        // The vector holds the tile scale in x and y and the offset in z and w. The scale check
        // expects 1/4 and 1/2, so this helper suits 4 × 2 sheets only.
        return Sample(steps, [this] {
            const Vec4 v = shown().GetVector("_EmissionMapScaleOffset");
            EXPECT_EQ(Vec2(v.x, v.y), Vec2(0.25f, 0.5f));
            return Vec2(v.z, v.w);
        });
    }
};

// Rows run from the top, and the top row has the larger offset. Frame 5 is column 1 of the second
// row, hence (0.25, 0). Quarters and halves are exact in binary, so plain equality is enough.
const std::vector<Vec2> kOrderPass = {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f},
                                      {0, 0},    {0.25f, 0},    {0.5f, 0},    {0.75f, 0}};
// Entry i equals entry 7 − i of `kOrderPass`. Where two passes of a ping-pong meet, the same tile
// therefore shows for two steps: (0.75, 0) in steps 8 and 9, (0, 0.5) in steps 16 and 17.
const std::vector<Vec2> kBackwardsPass = {{0.75f, 0},    {0.5f, 0},    {0.25f, 0},    {0, 0},
                                          {0.75f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {0, 0.5f}};

std::vector<Vec2> Concat(std::vector<Vec2> a, const std::vector<Vec2>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(Strobe, OneTileSheetColoursItsTenPassesThenPlaysTheNextEntry) {
    TAnimation first;  // defaults: 1 × 1, ten passes at 10 frames a second
    first.AnimTexture = sheet.get();
    Lamp({first, Sheet(other.get(), TOrder::Order, 1, 1, 1)});
    const Color G{0, 1, 0, 1}, R{1, 0, 0, 1}, B{0, 0, 1, 1}, Y{1, 0.9215686f, 0.0156863f, 1},
        C{0, 1, 1, 1}, M{1, 0, 1, 1};
    std::vector<Texture*> sheets;
    const auto colours = Sample(11, [&] {
        sheets.push_back(shown().GetTexture("_EmissionMap"));
        return shown().GetColor("_EmissionColor");
    });
    // The colour moves on once per pass and stays at the sixth, M, for passes 6 to 10. The
    // eleventh sample belongs to the second entry, which starts the colours over at G.
    EXPECT_EQ(colours, (std::vector<Color>{G, R, B, Y, C, M, M, M, M, M, G}));
    EXPECT_EQ(sheets.front(), sheet.get());
    EXPECT_EQ(sheets[9], sheet.get());
    EXPECT_EQ(sheets.back(), other.get()) << "the second entry begins after 1 s";
    EXPECT_EQ(shown().GetVector("_EmissionMapScaleOffset"), Vec4(1, 1, 0, 0));
    EXPECT_NE(&shown(), &lit) << "the lamp plays on its own copy of the material";
    EXPECT_FALSE(lit.HasProperty("_EmissionColor"));
}

TEST_F(Strobe, FourByTwoSheetInOrderRepeatsTheSameOffsetsEveryPass) {
    Lamp({Sheet(sheet.get(), TOrder::Order, 2, 4, 2)});
    EXPECT_EQ(Offsets(16), Concat(kOrderPass, kOrderPass));
}

TEST_F(Strobe, FourByTwoSheetInPingPongRunsEverySecondPassBackwards) {
    Lamp({Sheet(sheet.get(), TOrder::PingPong, 3, 4, 2)});
    EXPECT_EQ(Offsets(24), Concat(Concat(kOrderPass, kBackwardsPass), kOrderPass));
}

TEST_F(Strobe, RandomOrderStepsByWholeTilesFromTheTopLeft) {
    Lamp({Sheet(sheet.get(), TOrder::Random, 1, 4, 2)});
    // Eight tiles make one pass, so these samples cover the whole entry.
    const std::vector<Vec2> offsets = Offsets(8);
    for (const Vec2 o : offsets) {
        EXPECT_FLOAT_EQ(std::fmod(o.x, 0.25f), 0.0f) << o.x;
        EXPECT_FLOAT_EQ(o.y, 0.5f) << "a single step of rows is 0 … YTiles − 2 = 0";
    }
    // Column steps are 0, 1 or 2 tiles, the same XTiles − 2 rule as for the rows. The offset adds
    // up without wrapping: a jump back to the left would give a negative difference and fail here.
    for (size_t i = 1; i < offsets.size(); ++i) {
        const float stepped = offsets[i].x - offsets[i - 1].x;
        EXPECT_TRUE(stepped == 0 || stepped == 0.25f || stepped == 0.5f) << stepped;
    }
}

TEST_F(Strobe, TogglingManyTimesLeavesOneChainAtTheConfiguredSpeed) {
    StroboLamp* strobe = Lamp({Sheet(sheet.get(), TOrder::Order, 5, 4, 2)});
    for (int i = 0; i < 40; ++i) {
        strobe->SetEnabled(false);
        strobe->SetEnabled(true);
        // The frames run between toggles vary from 0 to 6, so the lamp is switched at different
        // points of a flipbook step, and often with no frame in between.
        if (i % 3 == 0) run.Step(i % 7);
    }
    // The loop ends with 39 % 7 = 4 frames run, which is partway through a step. Toggling once
    // more restarts the chain now, as `Sample` needs.
    strobe->SetEnabled(false);
    strobe->SetEnabled(true);
    EXPECT_EQ(strobe->RunningCoroutines(), 1);
    // The last enabling started a fresh chain at the first tile.
    EXPECT_EQ(Offsets(10), Concat(kOrderPass, {{0, 0.5f}, {0.25f, 0.5f}}));
    EXPECT_EQ(strobe->RunningCoroutines(), 1);
    strobe->SetEnabled(false);
    EXPECT_EQ(strobe->RunningCoroutines(), 0);
    const Vec4 held = shown().GetVector("_EmissionMapScaleOffset");
    run.Step(30);
    EXPECT_EQ(shown().GetVector("_EmissionMapScaleOffset"), held);
}

TEST_F(Strobe, EntryWithoutSheetEndsTheSequence) {
    // A default entry has no `AnimTexture`, and that ends the chain. `animID` is left at 1, the
    // index of this entry.
    StroboLamp* strobe = Lamp({Sheet(sheet.get(), TOrder::Order, 1, 4, 2), TAnimation{}});
    EXPECT_EQ(Offsets(8), kOrderPass);
    EXPECT_EQ(strobe->RunningCoroutines(), 0);
    EXPECT_EQ(strobe->animID, 1);
    const Vec4 last = shown().GetVector("_EmissionMapScaleOffset");
    EXPECT_EQ(last, Vec4(0.25f, 0.5f, 0.75f, 0));
    run.Step(60);
    EXPECT_EQ(shown().GetVector("_EmissionMapScaleOffset"), last) << "keeps its last frame";
}

TEST_F(Strobe, EmptyListPlaysNothing) {
    StroboLamp* empty = Lamp({});
    run.Step(10);
    EXPECT_EQ(empty->RunningCoroutines(), 0);
    EXPECT_EQ(empty->mat, nullptr);
    EXPECT_EQ(&shown(), &lit);
}

TEST_F(Strobe, ControlPlaysExactlyWhileTheLitMaterialIsShown) {
    // Ten passes of eight tiles last 8 s, far longer than the test, so the chain cannot stop by
    // running out.
    StroboLamp* strobe = Lamp({Sheet(sheet.get(), TOrder::Order, 10, 4, 2)}, true);
    renderer->SetSharedMaterial(&unlit);
    run.Step();
    EXPECT_FALSE(strobe->enabled());
    EXPECT_EQ(strobe->RunningCoroutines(), 0);
    run.Step(20);
    renderer->SetSharedMaterial(&lit);  // the strobe button switches the lamp on
    run.Step();
    EXPECT_TRUE(strobe->enabled());
    EXPECT_EQ(strobe->RunningCoroutines(), 1);
    EXPECT_NE(&shown(), &lit);
    EXPECT_EQ(shown().GetTexture("_EmissionMap"), sheet.get());
    // After the pause the chain starts over at the first tile instead of going on from where it
    // was stopped.
    EXPECT_EQ(shown().GetVector("_EmissionMapScaleOffset"), Vec4(0.25f, 0.5f, 0, 0.5f));
    renderer->SetSharedMaterial(&unlit);
    run.Step();
    EXPECT_FALSE(strobe->enabled());
    EXPECT_EQ(strobe->RunningCoroutines(), 0);
}
