/*
 * Queues a line of text and a horizontally filled picture with Draw2D on each Update, since the
 * render systems clear that queue in their input phase.
 */
#include "gl/render_test_overlay.h"

#include "platform/reflect.h"
#include "platform/render.h"

namespace jl {

void RenderTestOverlay::Reflect(TypeBuilder<RenderTestOverlay>& b) {
    b.Field("text", &RenderTestOverlay::text)
        .Field("picture", &RenderTestOverlay::picture)
        .Field("fillAmount", &RenderTestOverlay::fillAmount);
}
JL_REGISTER(RenderTestOverlay)

Rect RenderTestOverlay::pictureRect() const {
    // On a screen 720 high the top edge is at 650, which leaves 30 below the picture.
    return {20, static_cast<float>(Screen::height()) - 70, 400, 40};
}

void RenderTestOverlay::Update() {
    TextDraw t;
    t.rect = textRect();
    t.text = text;
    t.size = 40;
    t.bold = true;
    t.align = TextAlign::UpperLeft;
    Draw2D::Text(t);
    QuadDraw q;
    q.rect = pictureRect();
    q.texture = picture;
    q.fill = FillMethod::Horizontal;
    q.fillAmount = fillAmount;
    Draw2D::Quad(q);
}

}  // namespace jl
