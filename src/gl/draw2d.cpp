// The Draw2D queue. Every engine clears it at the start of a frame (Phase::Input), so after a
// frame it holds what that frame drew, for the renderer and for tests.
#include "platform/draw2d.h"

#include <string>
#include <vector>

#include "gl/text.h"

namespace jl {
namespace {

// Items stay in place when the queue is cleared, so a steady frame reuses their texts' storage
// instead of allocating it again.
struct Queue {
    std::vector<Draw2D::Item> items;
    size_t count = 0;

    Draw2D::Item& Next() {
        if (count == items.size()) items.emplace_back();
        return items[count++];
    }
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void Draw2D::Quad(const QuadDraw& q) {
    Item& item = TheQueue().Next();
    item.isText = false;
    item.quad = q;
}
void Draw2D::Text(const TextDraw& t) {
    Item& item = TheQueue().Next();
    item.isText = true;
    item.text = t;
}
void Draw2D::Text(const TextDraw& style, std::string_view text) {
    Item& item = TheQueue().Next();
    item.isText = true;
    std::string storage = std::move(item.text.text);
    item.text = style;
    storage.assign(text);
    item.text.text = std::move(storage);
}

Vec2 Draw2D::MeasureText(const std::string& text, float size, bool bold) {
    return text::Measure(text, size, bold);
}

std::span<const Draw2D::Item> Draw2D::queued() {
    const Queue& q = TheQueue();
    return {q.items.data(), q.count};
}
void Draw2D::Clear() {
    TheQueue().count = 0;
}

}  // namespace jl
