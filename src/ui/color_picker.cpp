// The colour picker: a hue ring and a saturation/value square, both painted into textures here.
#include <algorithm>
#include <cmath>

#include "platform/color_picker.h"
#include "platform/reflect.h"

namespace jl {
namespace {

constexpr int kRingSize = 256;
constexpr int kSquareSize = 64;

// Hue 0 at the top, growing clockwise on screen.
float HueAt(Vec2 fromCentre) {
    // The arguments are swapped from the usual atan2(y, x), so the angle is measured from straight
    // up towards the right. A point to the right gives a quarter turn, hue 0.25; one to the left
    // gives -0.25, which wraps to 0.75.
    const float a = std::atan2(fromCentre.x, fromCentre.y);  // y up
    return Repeat(a / (2 * kPi), 1.0f);
}

// One texture is shared by all callers and repainted when innerFraction differs from the last
// call. That replaces the old texture, so a returned pointer holds only until a call with another
// fraction.
const Texture* Ring(float innerFraction) {
    static std::unique_ptr<Texture> ring;
    static float madeFor = -1;
    if (ring && madeFor == innerFraction) return ring.get();
    ring = std::make_unique<Texture>();
    ring->width = ring->height = kRingSize;
    ring->repeat = false;
    ring->pixels.resize(size_t(kRingSize) * kRingSize * 4);
    // Radii in texels: the outer edge is 127, one short of the half size, which leaves room for
    // the soft rim. An innerFraction of 0.8 puts the inner edge at 101.6.
    const float c = kRingSize / 2.0f, outer = c - 1, inner = outer * innerFraction;
    for (int y = 0; y < kRingSize; ++y)
        for (int x = 0; x < kRingSize; ++x) {
            const Vec2 d(x + 0.5f - c, c - (y + 0.5f));  // y up
            const float r = glm::length(d);
            // Coverage fades over one texel at each edge: 1 half a texel inside the ring, 0.5 on
            // the edge itself, 0 half a texel outside. It goes into alpha, so the colour stays at
            // full strength up to the rim.
            const float cover = Clamp01(outer - r + 0.5f) * Clamp01(r - inner + 0.5f);
            const Color col = HsvToColor(HueAt(d), 1, 1);
            uint8_t* p = &ring->pixels[(size_t(y) * kRingSize + x) * 4];
            for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(col[i] * 255));
            p[3] = uint8_t(std::lround(cover * 255));
        }
    madeFor = innerFraction;
    return ring.get();
}

Rect Centred(Vec2 centre, float size) {
    return {centre.x - size / 2, centre.y - size / 2, size, size};
}

}  // namespace

Color HsvToColor(float h, float s, float v) {
    h = Repeat(h, 1.0f) * 6;
    const int i = int(h) % 6;
    const float f = h - std::floor(h);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

// Inverse of HsvToColor, ignoring alpha. Greys have no hue and report 0; black also reports
// saturation 0, which avoids a division by zero.
void ColorToHsv(Color c, float& h, float& s, float& v) {
    const float mx = std::max({c.x, c.y, c.z}), mn = std::min({c.x, c.y, c.z});
    const float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        h = 0;
        return;
    }
    float hh;
    if (mx == c.x)
        hh = (c.y - c.z) / d;
    else if (mx == c.y)
        hh = 2 + (c.z - c.x) / d;
    else
        hh = 4 + (c.x - c.y) / d;
    // Between red and magenta hh is negative: (1, 0, 0.5) gives -0.5, and -0.5 / 6 wraps to about
    // 0.917.
    h = Repeat(hh / 6, 1.0f);
}

// Hue, saturation and value are held apart from the colour, since a grey or black colour cannot
// give its hue back. Here they start from the colour that was loaded.
void ColorPicker::Awake() {
    ColorToHsv(value, m_h, m_s, m_v);
}

int ColorPicker::AddListener(Listener listener) {
    m_listeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

void ColorPicker::RemoveListener(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

// Alpha is forced to 1 before the comparison. Setting the current colour again calls no listeners,
// so a listener may write the same colour back without starting a loop.
void ColorPicker::SetValue(Color c) {
    c.w = 1;
    if (c == value) return;
    value = c;
    ColorToHsv(c, m_h, m_s, m_v);
    Changed();
}

void ColorPicker::Changed() {
    // A listener may add or remove listeners; the ones present now are called.
    const auto listeners = m_listeners;
    // value is read afresh for each call: if a listener sets another colour, the later ones in
    // this round receive that one.
    for (const auto& [id, listener] : listeners) listener(value);
    InvokeAll(onValueChanged);
}

// The square sits inside the ring: its corners touch the ring's inner edge.
void ColorPicker::PickAt(Vec2 screen) {
    const auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    const float size = std::min(r.w, r.h);
    const Vec2 centre(r.x + r.w / 2, r.y + r.h / 2);
    const Vec2 d = screen - centre;
    const float outer = size / 2, inner = outer * (1 - ringWidth);
    // Half the square's side. Its half diagonal is 0.68 × 1.414, about 0.96 of the inner radius,
    // so square and ring do not overlap. Submit uses the same factor; the two must agree or
    // presses miss what is drawn.
    const float half = inner * 0.68f;
    // The part is chosen once per press. While dragging, the grab stays, so the pointer may leave
    // the ring or the square and still steer it.
    if (m_grab == Grab::None) {
        const float dist = glm::length(d);
        if (dist >= inner && dist <= outer)
            m_grab = Grab::Ring;
        else if (std::abs(d.x) <= half && std::abs(d.y) <= half)
            m_grab = Grab::Square;
        else
            return;
    }
    if (m_grab == Grab::Ring) {
        m_h = HueAt(d);
    } else {
        // With half = 50, an offset of (25, -50) gives saturation 0.75 and value 0. Beyond the
        // edges the clamp pins the result to 0 or 1.
        m_s = Clamp01((d.x + half) / (2 * half));
        m_v = Clamp01((d.y + half) / (2 * half));
    }
    const Color c = HsvToColor(m_h, m_s, m_v);
    // Different settings can give the same colour: at value 0 a new hue is still black. The marker
    // moves, but nobody is notified.
    if (c == value) return;
    value = c;
    Changed();
}

void ColorPicker::OnPointerDown(PointerEventData& e) {
    // Cleared first so that this press picks its own part. A press in the gap or outside the ring
    // grabs nothing and leaves the event unused.
    m_grab = Grab::None;
    PickAt(e.position);
    if (m_grab != Grab::None) e.Use();
}

void ColorPicker::OnDrag(PointerEventData& e) {
    if (m_grab == Grab::None) return;
    e.Use();
    PickAt(e.position);
}

void ColorPicker::PaintSquare() const {
    // The square depends on the hue alone, so moving within it repaints nothing.
    if (m_square && m_squareHue == m_h) return;
    if (!m_square) {
        m_square = std::make_unique<Texture>();
        m_square->width = m_square->height = kSquareSize;
        m_square->repeat = false;
        m_square->pixels.resize(size_t(kSquareSize) * kSquareSize * 4);
    }
    for (int y = 0; y < kSquareSize; ++y)
        for (int x = 0; x < kSquareSize; ++x) {
            // Dividing by size - 1 lets the first and last texels reach exactly 0 and 1.
            const Color c = HsvToColor(m_h, x / float(kSquareSize - 1),
                                       1 - y / float(kSquareSize - 1));  // rows from the top
            uint8_t* p = &m_square->pixels[(size_t(y) * kSquareSize + x) * 4];
            for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(c[i] * 255));
            p[3] = 255;
        }
    // The pixels change in place while the texture object stays the same; the raised version marks
    // the new content.
    ++m_square->version;
    m_squareHue = m_h;
}

void ColorPicker::Submit(const Placement& p) const {
    static Texture* dot = Assets::Load<Texture>("ui/circle");
    const float size = std::min(p.rect.w, p.rect.h);
    const Vec2 centre(p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2);  // top-left origin
    const float outer = size / 2, inner = outer * (1 - ringWidth), half = inner * 0.68f;
    const float alpha = p.alpha * color.w * tint.w;

    QuadDraw ring;
    ring.rect = Centred(centre, size);
    ring.texture = Ring(1 - ringWidth);
    ring.color = Color(1, 1, 1, alpha);
    Draw2D::Quad(ring);

    PaintSquare();
    QuadDraw square;
    square.rect = Centred(centre, 2 * half);
    square.texture = m_square.get();
    square.color = Color(1, 1, 1, alpha);
    Draw2D::Quad(square);

    // Markers: a white ring with a dark rim on the hue and on the saturation/value.
    const float a = m_h * 2 * kPi, mid = (outer + inner) / 2;
    // The reverse of HueAt, with the cosine negated because y runs down here. Hue 0.25 lands on
    // the right of the ring, halfway across its width.
    const Vec2 onRing = centre + Vec2(std::sin(a), -std::cos(a)) * mid;
    const Vec2 onSquare = centre + Vec2((m_s * 2 - 1) * half, (1 - m_v * 2) * half);
    for (const Vec2 at : {onRing, onSquare}) {
        const float m = (outer - inner) * 0.8f;
        QuadDraw rim;
        rim.rect = Centred(at, m);
        rim.texture = dot;
        rim.color = Color(0.1f, 0.1f, 0.12f, alpha);
        Draw2D::Quad(rim);
        // Drawn after the rim and at 0.7 of its size, so the rim shows as a dark border around the
        // picked colour.
        QuadDraw fill = rim;
        fill.rect = Centred(at, m * 0.7f);
        fill.color = value;
        fill.color.w = alpha;
        Draw2D::Quad(fill);
    }
}

void ColorPicker::Reflect(TypeBuilder<ColorPicker>& b) {
    b.Field("value", &ColorPicker::value)
        .Field("ringWidth", &ColorPicker::ringWidth)
        .Field("onValueChanged", &ColorPicker::onValueChanged);
}
JL_REGISTER(ColorPicker)

}  // namespace jl
