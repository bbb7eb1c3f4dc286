// The Draw2D queue. Every engine clears it at the start of a frame (Phase::Input), so after a
// frame it holds what that frame drew, for the renderer and for tests.
#include "platform/draw2d.h"

#include "gl/text.h"

namespace jl {
namespace {

std::vector<Draw2D::Item>& Queue() {
    static std::vector<Draw2D::Item> queue;
    return queue;
}

}  // namespace

void Draw2D::Quad(const QuadDraw& q) {
    Queue().push_back({false, q, {}});
}
void Draw2D::Text(const TextDraw& t) {
    Queue().push_back({true, {}, t});
}

Vec2 Draw2D::MeasureText(const std::string& text, float size, bool bold) {
    return text::Measure(text, size, bold);
}

const std::vector<Draw2D::Item>& Draw2D::queued() {
    return Queue();
}
void Draw2D::Clear() {
    Queue().clear();
}

}  // namespace jl
