// The user interface's components: fields for scene files and their behaviour. Layout, pointer
// routing and drawing order live in ui_system.cpp.
#include <algorithm>
#include <cmath>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_build.h"
#include "ui/ui_system.h"

namespace jl {
namespace {

// Bindings without an "arg" receive the control's value (the slider's float, the toggle's bool).
template <class V>
void Notify(const Event& event, V value) {
    // Bindings whose target is gone are skipped. One with its own arg is invoked without the
    // control's value.
    for (const Binding& b : event) {
        if (std::holds_alternative<std::monostate>(b.arg)) {
            if (b.target && !b.target->destroyed()) b.target->SendMessage(b.method, value);
        } else {
            b.Invoke();
        }
    }
}

}  // namespace

// --- Canvas ---

float Canvas::scaleFactor() const {
    const float w = float(Screen::width()), h = float(Screen::height());
    const Vec2 ref = referenceResolution;
    // Zero or negative sizes return 1 before they can reach the divisions and logarithms below.
    if (!scaleWithScreenSize || w <= 0 || h <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
    // The smaller ratio lets the whole reference area fit: a 2400 × 1080 screen with a 1920 × 1080
    // reference gives min(1.25, 1) = 1.
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(w / ref.x, h / ref.y);
    // Geometric mix, so that halving one side and doubling the other keeps the scale at 0.5.
    const float logW = std::log2(w / ref.x), logH = std::log2(h / ref.y);
    // 0 follows the width and 1 the height. Ratios of 2 and 0.5 have logarithms 1 and -1, so a
    // match of 0.5 gives 2^0 = 1, where a plain average would give 1.25.
    return std::exp2(LerpUnclamped(logW, logH, Clamp01(matchWidthOrHeight)));
}

// Runs the layout at once, for callers that need up-to-date rectangles straight after changing
// something.
void Canvas::ForceUpdateCanvases() {
    if (UISystem* ui = UISystem::Get()) ui->Layout();
}

// A canvas is known to the UI system only while it is enabled. Without a UI system, enabling and
// disabling do nothing here.
void Canvas::OnEnable() {
    if (UISystem* ui = UISystem::Get()) ui->AddCanvas(this);
}
void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::Get()) ui->RemoveCanvas(this);
}

void Canvas::Reflect(TypeBuilder<Canvas>& b) {
    b.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .Field("sortingOrder", &Canvas::sortingOrder);
}
JL_REGISTER(Canvas)

// --- RectTransform ---

Vec2 RectTransform::screenPivot() const {
    // The pivot is a fraction of the rectangle: 0.5, 0.5 in a 40 × 20 rectangle at 100, 200 gives
    // 120, 210. It rests on the stored screen rectangle, so it is as current as that is.
    return {m_screenRect.x + m_screenRect.w * pivot.x, m_screenRect.y + m_screenRect.h * pivot.y};
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& b) {
    b.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}
JL_REGISTER(RectTransform)

// --- graphics ---

void Graphic::Reflect(TypeBuilder<Graphic>& b) {
    b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
JL_REGISTER(Graphic)

namespace {

// Three spans along one side: the fixed edges and the stretched middle, in pixels and in uv.
struct Slices {
    // Four boundaries for three spans: span i runs from entry i to entry i + 1, in both arrays.
    float at[4];
    float uv[4];
};

Slices Slice(float start, float length, float edge, float uvEdge) {
    // Keeps the two edges from crossing on a short side. A length of 30 with an edge of 20 gets
    // edges of 15 and an empty middle. The uv edge is not reduced, so the corner art is squeezed
    // instead of cropped.
    edge = std::min(edge, length / 2);
    return {{start, start + edge, start + length - edge, start + length},
            {0, uvEdge, 1 - uvEdge, 1}};
}

// Nine quads; rotation and fills are not combined with slicing (plain panels and buttons).
void SubmitSliced(const Image& image, const Graphic::Placement& p, const QuadDraw& base) {
    // The sprite must be non-null with non-zero sides. On screen the border grows with the canvas
    // scale, while in uv it is a share of the texture: 16 of 64 texels is 0.25 at any scale.
    const float edge = image.border * p.scale;
    const Slices xs = Slice(p.rect.x, p.rect.w, edge, image.border / float(image.sprite->width));
    const Slices ys = Slice(p.rect.y, p.rect.h, edge, image.border / float(image.sprite->height));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            QuadDraw q = base;
            q.rect = {xs.at[i], ys.at[j], xs.at[i + 1] - xs.at[i], ys.at[j + 1] - ys.at[j]};
            // The middle spans are empty when the edges take up the whole side.
            if (q.rect.w <= 0 || q.rect.h <= 0) continue;
            q.uv = {xs.uv[i], ys.uv[j], xs.uv[i + 1], ys.uv[j + 1]};
            Draw2D::Quad(q);
        }
}

}  // namespace

void Image::Submit(const Placement& p) const {
    QuadDraw q;
    q.rect = p.rect;
    // Shrinks the rectangle along one side to the sprite's proportions and shares out the spare
    // room by the pivot. A 200 × 100 sprite in a 100 × 100 rectangle becomes 50 high, and with a
    // pivot of 0.5 it moves by 25, which centres it.
    if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && p.rect.h > 0) {
        const float aspect = float(sprite->width) / float(sprite->height);
        if (p.rect.w / p.rect.h > aspect) {
            q.rect.w = p.rect.h * aspect;
            q.rect.x += (p.rect.w - q.rect.w) * p.pivot.x;
        } else {
            q.rect.h = p.rect.w / aspect;
            q.rect.y += (p.rect.h - q.rect.h) * p.pivot.y;
        }
    }
    q.color = color * tint;
    q.color.w *= p.alpha;
    q.texture = sprite;
    q.rotation = p.rotation;
    q.pivot = p.pivot;
    q.fill = fillMethod;
    q.fillAmount = Clamp01(fillAmount);
    q.fillOrigin = fillOrigin;
    q.fillClockwise = fillClockwise;
    // Must follow the colour and texture setup, since each of the nine pieces starts as a copy of
    // q. Rotated or partly filled images are drawn as one quad.
    if (border > 0 && sprite && sprite->width > 0 && sprite->height > 0 &&
        fillMethod == FillMethod::None && p.rotation == 0) {
        SubmitSliced(*this, p, q);
        return;
    }
    Draw2D::Quad(q);
}

void Image::Reflect(TypeBuilder<Image>& b) {
    b.Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("border", &Image::border);
}
JL_REGISTER(Image)

void Text::Submit(const Placement& p) const {
    if (text.empty()) return;
    TextDraw t;
    t.rect = p.rect;
    const std::string* shown = &text;
    t.size = fontSize * p.scale;
    // Shortened text is clipped as well; only Overflow may draw outside the rectangle.
    if (overflow != TextOverflow::Overflow) t.clip = p.rect;
    if (overflow == TextOverflow::Ellipsis || overflow == TextOverflow::EllipsisMiddle) {
        // The shortened text is kept from one call to the next and rebuilt when the text or the
        // width differs.
        if (m_shortenedFrom != text || m_shortenedWidth != p.rect.w) {
            m_shortened.clear();
            size_t start = 0;
            // Each line is shortened on its own, so the line breaks survive. The <= lets a
            // trailing break produce a last empty line: "ab\n" runs with start 0 and then 3.
            for (size_t end; start <= text.size(); start = end + 1) {
                // Without a further break, find returns npos, and the minimum turns that into the
                // end of the text.
                end = std::min(text.find('\n', start), text.size());
                if (start > 0) m_shortened += '\n';
                m_shortened += ui_build::Ellipsize(text.substr(start, end - start), t.size,
                                                   p.rect.w, bold,
                                                   overflow == TextOverflow::EllipsisMiddle);
            }
            m_shortenedFrom = text;
            m_shortenedWidth = p.rect.w;
        }
        shown = &m_shortened;
    }
    t.color = color * tint;
    t.color.w *= p.alpha;
    t.align = alignment;
    t.bold = bold;
    Draw2D::Text(t, *shown);
}

void Text::Reflect(TypeBuilder<Text>& b) {
    b.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("overflow", &Text::overflow);
}
JL_REGISTER(Text)

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& b) {
    b.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
JL_REGISTER(CanvasGroup)

// --- EventSystem ---

EventSystem* EventSystem::current() {
    // The static queries go through the UI system and answer null or false when there is none.
    UISystem* ui = UISystem::Get();
    return ui ? ui->currentEventSystem() : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    UISystem* ui = UISystem::Get();
    return ui && ui->PointerOver(pointerId);
}

GameObject* EventSystem::RaycastTop(Vec2 screenPosition) {
    UISystem* ui = UISystem::Get();
    return ui ? ui->Raycast(screenPosition) : nullptr;
}

void EventSystem::OnEnable() {
    if (UISystem* ui = UISystem::Get()) ui->AddEventSystem(this);
}
void EventSystem::OnDisable() {
    if (UISystem* ui = UISystem::Get()) ui->RemoveEventSystem(this);
}

void EventSystem::Reflect(TypeBuilder<EventSystem>& b) {
    b.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("minTouchTargetSize", &EventSystem::minTouchTargetSize);
}
JL_REGISTER(EventSystem)

// --- Selectable ---

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the control itself and climbs to the root. One enabled group that is not
    // interactable is enough to block it, and a group further in cannot lift that. Disabled groups
    // do not count.
    for (Transform* t = &transform(); t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
            g && g->enabled() && !g->interactable)
            return false;
    return true;
}

void Selectable::Awake() {
    // A graphic assigned beforehand wins; otherwise the one on the same object is tinted.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::LateUpdate() {
    if (!targetGraphic || targetGraphic->destroyed()) return;
    // Disabled takes precedence over pressed. The state goes into tint, which is multiplied with
    // the graphic's own colour when drawing, so that colour is left unchanged.
    targetGraphic->tint = !IsInteractable() ? disabledColor
                          : isPressed()     ? pressedColor
                                            : normalColor;
}

void Selectable::Reflect(TypeBuilder<Selectable>& b) {
    b.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}
JL_REGISTER(Selectable)

// --- Button ---

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    m_pressed = true;
    InvokeAll(onDown);
}

void Button::OnPointerUp(PointerEventData&) {
    // Asks whether a press is under way, not whether the button is interactable: one that is
    // blocked during the press still sends its onUp.
    if (!m_pressed) return;
    // Cleared before the bindings run. If one of them disables the button, OnDisable finds no
    // press and does not send onUp a second time.
    m_pressed = false;
    InvokeAll(onUp);
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) InvokeAll(onClick);
}

void Button::OnDisable() {
    m_inside = false;
    if (!m_pressed) return;
    m_pressed = false;
    // A control hidden under the finger is let go; a scene that ends releases nothing (the
    // objects the release would reach are going too).
    if (!gameObject().destroyed()) InvokeAll(onUp);
}

void Button::Reflect(TypeBuilder<Button>& b) {
    b.Field("onClick", &Button::onClick)
        .Field("onDown", &Button::onDown)
        .Field("onUp", &Button::onUp);
}
JL_REGISTER(Button)

// --- Slider ---

float Slider::Clean(float v) const {
    // The limits may be given in either order: 10 to 0 clamps to the range 0 to 10.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return wholeNumbers ? RoundToEven(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clean(v);
}

// The cleaned value is what gets compared. A whole-number slider at 3 that is dragged to 3.2 stays
// at 3 and sends nothing.
void Slider::SetValue(float v) {
    const float old = value;
    value = Clean(v);
    if (value != old) Notify(onValueChanged, value);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. Swapped limits work: from 10 to 0, a value of 7 gives
    // -3 / -10 = 0.3.
    if (maxValue == minValue) return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

namespace {
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
int AxisOf(SliderDirection d) {
    // The result indexes a Vec2: 0 for x, 1 for y.
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
RectTransform* Parent(RectTransform* r) {
    Transform* p = r ? r->transform().parent() : nullptr;
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void Slider::SetFromPointer(Vec2 screen) {
    // Measured against the handle's parent, because the handle itself moves with the value. The
    // fill's parent and then the slider's own rectangle stand in when there is none.
    RectTransform* area = Parent(handleRect);
    if (!area) area = Parent(fillRect);
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const Rect r = area->screenRect();
    const int axis = AxisOf(direction);
    const float start = axis == 0 ? r.x : r.y, length = axis == 0 ? r.w : r.h;
    if (length <= 0) return;
    // On an area from 100 to 300, a pointer at 150 gives 0.25, or 0.75 when reversed. With limits
    // 0 and 10 that sets 2.5 or 7.5.
    float t = Clamp01((screen[axis] - start) / length);
    if (Reversed(direction)) t = 1 - t;
    SetValue(LerpUnclamped(minValue, maxValue, t));
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    m_pressed = true;
    m_inside = true;
    const bool onHandle =
        handleRect && !handleRect->destroyed() && handleRect->screenRect().Contains(e.position);
    // Remembers where on the handle the press landed, so the handle does not jump under the
    // pointer. A press elsewhere has no offset and moves the value straight to the pointer. OnDrag
    // subtracts the same offset.
    m_offset = onHandle ? e.position - handleRect->screenPivot() : Vec2(0);
    SetFromPointer(e.position - m_offset);
}

void Slider::OnDrag(PointerEventData& e) {
    // Checked on each move, so a slider that becomes blocked during a drag stops following.
    if (IsInteractable() && m_pressed) SetFromPointer(e.position - m_offset);
}

void Slider::LateUpdate() {
    // This override replaces the base version, so it has to call it to keep the tint up to date.
    Selectable::LateUpdate();
    // value and the limits can be changed without going through SetValue. This brings the value
    // back into range before it is shown, without notifying.
    value = Clean(value);
    const int axis = AxisOf(direction);
    const float n = normalizedValue();
    const bool reversed = Reversed(direction);
    if (fillRect && !fillRect->destroyed()) {
        Vec2 lo(0), hi(1);
        // The fill covers the part from the starting end to the value: at 0.3 its anchors span 0
        // to 0.3, or 0.7 to 1 when reversed. Across the slider they keep the full 0 to 1.
        lo[axis] = reversed ? 1 - n : 0;
        hi[axis] = reversed ? 1 : n;
        fillRect->anchorMin = lo;
        fillRect->anchorMax = hi;
    }
    if (handleRect && !handleRect->destroyed()) {
        Vec2 lo(0), hi(1);
        // Both anchors meet at the value, so along the slider the handle is placed by it but not
        // stretched.
        lo[axis] = hi[axis] = reversed ? 1 - n : n;
        handleRect->anchorMin = lo;
        handleRect->anchorMax = hi;
    }
}

void Slider::Reflect(TypeBuilder<Slider>& b) {
    b.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged);
}
JL_REGISTER(Slider)

// --- Toggle ---

void Toggle::SetIsOn(bool on) {
    // Setting the current state again sends nothing, so two toggles that update each other come to
    // rest.
    if (on == isOn) return;
    isOn = on;
    Notify(onValueChanged, isOn);
}

void Toggle::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) m_pressed = true;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    // Compared each frame, so an isOn that was loaded or written directly shows as well.
    if (graphic && !graphic->destroyed() && graphic->enabled() != isOn) graphic->SetEnabled(isOn);
}

void Toggle::Reflect(TypeBuilder<Toggle>& b) {
    b.Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged);
}
JL_REGISTER(Toggle)

// --- EventTrigger ---

int EventTrigger::AddListener(EventTriggerType type, Listener listener) {
    // Ids count up and are not handed out again after a removal, so a stale id cannot remove
    // someone else's listener.
    m_listeners.push_back({m_nextId, type, std::move(listener)});
    return m_nextId++;
}

void EventTrigger::RemoveListener(int id) {
    std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
    // Each event type needs a case below, because the pointer is dereferenced right after the
    // switch.
    const Event* bindings = nullptr;
    switch (type) {
        case EventTriggerType::PointerDown:
            bindings = &onPointerDown;
            break;
        case EventTriggerType::PointerUp:
            bindings = &onPointerUp;
            break;
        case EventTriggerType::PointerClick:
            bindings = &onPointerClick;
            break;
        case EventTriggerType::BeginDrag:
            bindings = &onBeginDrag;
            break;
        case EventTriggerType::Drag:
            bindings = &onDrag;
            break;
        case EventTriggerType::EndDrag:
            bindings = &onEndDrag;
            break;
        case EventTriggerType::PointerEnter:
            bindings = &onPointerEnter;
            break;
        case EventTriggerType::PointerExit:
            bindings = &onPointerExit;
            break;
    }
    // The bindings run before the listeners added from code. The copy is taken afterwards, so a
    // listener that a binding adds is already called in this round.
    InvokeAll(*bindings);
    // A copy: a listener may add or remove listeners.
    const std::vector<Entry> listeners = m_listeners;
    // Listeners run in the order they were added. One that is removed during the round is still
    // called this time.
    for (const Entry& l : listeners)
        if (l.type == type) l.listener(e);
}

void EventTrigger::Reflect(TypeBuilder<EventTrigger>& b) {
    b.Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp)
        .Field("onPointerClick", &EventTrigger::onPointerClick)
        .Field("onBeginDrag", &EventTrigger::onBeginDrag)
        .Field("onDrag", &EventTrigger::onDrag)
        .Field("onEndDrag", &EventTrigger::onEndDrag)
        .Field("onPointerEnter", &EventTrigger::onPointerEnter)
        .Field("onPointerExit", &EventTrigger::onPointerExit);
}
JL_REGISTER(EventTrigger)

}  // namespace jl
