// The interface renderer's batches draw the same picture as drawing every quad on its own, in a
// few calls: many pictures (more than one draw can bind), text lines in the atlas, fills,
// rotations, clips and overlaps in the queue's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/gpu.h"
#include "gl/ui_renderer.h"
#include "gl_fixture.h"

using namespace jl;
using namespace jl::testing;

namespace {

constexpr int kW = 320, kH = 240;

class UiBatching : public GlTest {
protected:
    void SetUp() override {
        Start(kW, kH);
        gpu = std::make_unique<gl::GpuCache>();
        ui = std::make_unique<gl::UiRenderer>(*gpu);
        ASSERT_TRUE(ui->ok());
    }
    void TearDown() override {
        ui.reset();
        gpu.reset();
        GlTest::TearDown();
    }

    // The picture of the items over a plain background, rows from the bottom.
    std::vector<uint8_t> Picture(const std::vector<Draw2D::Item>& items, bool plain) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ui->SetPlain(plain);
        ui->Draw(items, kW, kH);
        std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // Pixels where the two pictures differ, and the plain one's calls.
    struct Comparison {
        int differing = 0, plainCalls = 0, batchedCalls = 0, changed = 0;
    };
    Comparison Compare(const std::vector<Draw2D::Item>& items) {
        Comparison c;
        const std::vector<uint8_t> plain = Picture(items, true);
        c.plainCalls = ui->drawCalls();
        const std::vector<uint8_t> batched = Picture(items, false);
        c.batchedCalls = ui->drawCalls();
        const std::vector<uint8_t> empty = Picture({}, false);
        for (size_t i = 0; i < plain.size(); i += 4) {
            bool same = true, blank = true;
            for (size_t k = 0; k < 4; ++k) {
                same = same && plain[i + k] == batched[i + k];
                blank = blank && plain[i + k] == empty[i + k];
            }
            c.differing += !same;
            c.changed += !blank;
        }
        return c;
    }

    // Pictures in four kinds: two of a size shared by many (drawn smaller, so their mipmaps
    // show), one small and one too large to share an array texture.
    std::unique_ptr<Texture> Noise(int seed) {
        const int kinds[4][3] = {{64, 64, 1}, {64, 64, 0}, {12, 10, 1}, {300, 20, 0}};
        const int* kind = kinds[seed % 4];
        auto t = std::make_unique<Texture>();
        t->width = kind[0];
        t->height = kind[1];
        t->repeat = kind[2] != 0;
        t->pixels.resize(static_cast<size_t>(t->width) * t->height * 4);
        for (size_t i = 0; i < t->pixels.size(); ++i)
            t->pixels[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(seed) * 91) % 256);
        return t;
    }

    static Draw2D::Item QuadItem(const QuadDraw& q) { return {false, q, {}}; }
    static Draw2D::Item TextItem(const TextDraw& t) { return {true, {}, t}; }

    std::unique_ptr<gl::GpuCache> gpu;
    std::unique_ptr<gl::UiRenderer> ui;
};

TEST_F(UiBatching, AHudOfManyPicturesTextsFillsAndClipsLooksTheSameInAFewCalls) {
    std::vector<std::unique_ptr<Texture>> pictures;
    for (int i = 0; i < 40; ++i) pictures.push_back(Noise(i));
    std::vector<Draw2D::Item> items;
    QuadDraw back;
    back.rect = {0, 0, kW, kH};
    back.color = {0, 0, 0, 0.3f};
    items.push_back(QuadItem(back));
    const FillMethod fills[] = {FillMethod::None, FillMethod::Horizontal, FillMethod::Vertical,
                                FillMethod::Radial360};
    for (int i = 0; i < 40; ++i) {
        // A panel (plain colour), its picture and its label, as a HUD button draws itself.
        QuadDraw panel;
        panel.rect = {static_cast<float>(i % 8) * 40 + 2, static_cast<float>(i / 8) * 46 + 2, 36,
                      42};
        panel.color = {0.1f * static_cast<float>(i % 10), 0.5f, 1 - 0.02f * static_cast<float>(i),
                       0.6f};
        items.push_back(QuadItem(panel));
        QuadDraw icon;
        icon.rect = {panel.rect.x + 4, panel.rect.y + 3, 28, 22};
        icon.texture = pictures[static_cast<size_t>(i)].get();
        icon.uv = i % 3 == 0 ? Vec4(0.25f, 0, 0.75f, 1) : Vec4(0, 0, 1, 1);
        icon.rotation = static_cast<float>(i % 4) * 17;
        icon.fill = fills[i % 4];
        icon.fillAmount = 0.3f + 0.1f * static_cast<float>(i % 7);
        icon.fillOrigin = i % 4;
        icon.fillClockwise = i % 2 == 0;
        if (i % 5 == 0) icon.clip = {icon.rect.x + 5, icon.rect.y, 12, 30};
        items.push_back(QuadItem(icon));
        TextDraw label;
        label.rect = {panel.rect.x, panel.rect.y + 26, 36, 16};
        label.text = i % 6 == 0 ? "km/h\n" + std::to_string(i * 3) : "B" + std::to_string(i);
        label.size = 11 + static_cast<float>(i % 3) * 2;
        label.bold = i % 2 == 1;
        label.align = static_cast<TextAlign>(i % 9);
        label.color = {1, 1 - 0.02f * static_cast<float>(i), 0.5f, 0.9f};
        if (i % 7 == 0) label.clip = {label.rect.x, label.rect.y, 18, 16};
        items.push_back(TextItem(label));
        if (i == 20) {  // a veil over the middle rows: later buttons there must stay over it
            QuadDraw veil;
            veil.rect = {30, 80, 200, 70};
            veil.color = {0.9f, 0.1f, 0.1f, 0.5f};
            items.push_back(QuadItem(veil));
        }
    }
    // Over everything, a picture drawn twice so the later copy must stay on top.
    QuadDraw top;
    top.rect = {100, 80, 120, 60};
    top.texture = pictures[3].get();
    top.color = {1, 1, 1, 0.7f};
    items.push_back(QuadItem(top));
    TextDraw title;
    title.rect = {0, 0, kW, 40};
    title.text = "Jalan raya";
    title.size = 28;
    title.bold = true;
    items.push_back(TextItem(title));
    QuadDraw clippedOut = top;
    clippedOut.clip = {400, 0, 10, 10};  // off the screen: nothing drawn
    items.push_back(QuadItem(clippedOut));

    const Comparison c = Compare(items);
    EXPECT_EQ(c.differing, 0);
    EXPECT_GT(c.changed, kW * kH / 2) << "the items cover most of the screen";
    EXPECT_GE(c.plainCalls, 120);
    // The ten large pictures draw apart, each breaking the run of what comes after it; the
    // others share three array textures and the labels the atlas.
    EXPECT_LE(c.batchedCalls, 32);
}

TEST_F(UiBatching, TextLinesStillMatchWhenTheAtlasFillsUpAndStartsOver) {
    // Large lines that fill the atlas in a few frames: each frame's new lines fit after it
    // starts over, and in the last frame not even that, so some lines go alone.
    struct Case {
        const char* name;
        int lines;
        float size;
    };
    const Case cases[] = {
        {"fits", 12, 90}, {"starts over", 14, 90}, {"more than it holds", 20, 120}};
    int frame = 0;
    for (const Case& k : cases) {
        std::vector<Draw2D::Item> items;
        for (int i = 0; i < k.lines; ++i) {
            TextDraw t;
            t.rect = {static_cast<float>((i * 53) % 200) - 60, static_cast<float>((i * 29) % 200),
                      300, 60};
            t.text = "Line " + std::to_string(frame * 1000 + i) + " of the queue";
            t.size = k.size;
            t.color = {1, 0.5f + 0.005f * static_cast<float>(i), 0.2f, 0.5f};
            items.push_back(TextItem(t));
        }
        ++frame;
        const Comparison c = Compare(items);
        EXPECT_EQ(c.differing, 0) << k.name;
        EXPECT_GT(c.changed, 1000) << k.name;
    }
}

}  // namespace
