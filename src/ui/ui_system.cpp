/*
 * Turns the canvases into a flat list of placed graphics, m_items, in drawing order. Draw walks
 * that list forwards and Raycast backwards, so what is painted last is hit first. Run sets the
 * order of work: Layout refills the list before touches are dispatched and before drawing, because
 * both rely on its rects. Each finger has a Pointer record that goes through Press, Move and
 * Release. The record keeps instance ids instead of object pointers, since handlers may destroy or
 * hide objects between two events.
 */
#include "ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/small_sort.h"
#include "engine/world.h"
#include "platform/input.h"
#include "platform/render.h"

namespace jl {
namespace {

UISystem* g_ui = nullptr;

// Components of o that take the event, active and enabled.
std::vector<PointerHandler*> HandlersOn(const GameObject& o, unsigned event) {
    // pointerEvents() is a bit mask, so one component can take several events and is found once
    // for each of them.
    std::vector<PointerHandler*> out;
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->pointerEvents() & event))
            out.push_back(h);
    }
    return out;
}

// The hit object or its nearest parent that takes the event.
GameObject* HandlerObject(GameObject* hit, unsigned event) {
    // The walk starts at the hit itself, so a press on a label inside a button reaches the button.
    // A null hit gives null.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn(t->gameObject(), event).empty()) return &t->gameObject();
    return nullptr;
}

void Call(PointerHandler& h, unsigned event, PointerEventData& d) {
    using H = PointerHandler;
    // Expects exactly one event bit. A combined mask matches no case and calls nothing.
    switch (event) {
        case H::kDown:
            h.OnPointerDown(d);
            break;
        case H::kUp:
            h.OnPointerUp(d);
            break;
        case H::kClick:
            h.OnPointerClick(d);
            break;
        case H::kBeginDrag:
            h.OnBeginDrag(d);
            break;
        case H::kDrag:
            h.OnDrag(d);
            break;
        case H::kEndDrag:
            h.OnEndDrag(d);
            break;
        case H::kEnter:
            h.OnPointerEnter(d);
            break;
        case H::kExit:
            h.OnPointerExit(d);
            break;
        default:
            break;
    }
}

// Turns a stored id back into an object. Id 0 means none, and an object that is destroyed or
// inactive counts as gone, so it gets no further events from the pointer that held it.
GameObject* Alive(int id) {
    if (id == 0) return nullptr;
    GameObject* o = World::Current().FindAlive(id);
    return o && !o->destroyed() && o->activeInHierarchy() ? o : nullptr;
}

int IdOf(const GameObject* o) {
    return o ? o->GetInstanceID() : 0;
}

// Brings angles above 180 degrees to the negative side: 350 becomes -10, while 90 stays 90.
float SignedZ(const Transform& t) {
    const float z = EulerAngles(t.rotation()).z;
    return z > 180 ? z - 360 : z;
}

// Starts at the parent, so a canvas never counts as its own ancestor. A disabled canvas above is
// passed over, which lets an enabled one below it become a root.
bool HasCanvasAbove(const GameObject& o) {
    for (Transform* t = o.transform().parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled())
            return true;
    return false;
}

// Widens a rect around its centre, one axis at a time. With minSize 64 a side of 40 starts 12
// pixels earlier and becomes 64 long, and a side of 100 stays as it is.
Rect Grow(const Rect& r, float minSize) {
    Rect g = r;
    if (g.w < minSize) {
        g.x -= (minSize - g.w) / 2;
        g.w = minSize;
    }
    if (g.h < minSize) {
        g.y -= (minSize - g.h) / 2;
        g.h = minSize;
    }
    return g;
}

// Sends one event to every handler on the object; returns whether one marked it used.
bool Send(GameObject* o, unsigned event, PointerEventData& d) {
    // Handlers after one that used the event are still called. The used mark is not cleared here,
    // so callers reset d.m_used first, or a mark left by the previous event would count for this
    // one.
    if (!o) return false;
    bool used = false;
    for (PointerHandler* h : HandlersOn(*o, event)) {
        Call(*h, event, d);
        used = used || d.used();
    }
    return used;
}

}  // namespace

UISystem::UISystem(bool draws) : m_draws(draws) {
    g_ui = this;
}
UISystem::~UISystem() {
    // Clears the pointer only if it still names this instance, so a newer system stays reachable
    // when an older one is destroyed.
    if (g_ui == this) g_ui = nullptr;
}
UISystem* UISystem::Get() {
    return g_ui;
}

// Without a window or a headless picture the system still lays out and routes touches, but submits
// no drawing.
const SystemRegistration kRegistration(SystemSlot::UI, [](const EngineOptions& o) {
    return std::make_unique<UISystem>(o.window || o.headlessPicture);
});

void UISystem::Run(Phase phase) {
    switch (phase) {
        // Each frame's layout is RenderUI's; the phases before lay out only when they need
        // this frame's rects: after canvases came or went (a new scene's Start may read them),
        // and to route touches.
        case Phase::SceneSwitch:
            if (m_canvasesChanged) Layout();
            break;
        case Phase::UIEvents:
            // Pointers still held must be handled even with no touch left, because
            // DispatchPointers is what cancels those whose touch vanished.
            if (Input::touchCount() == 0 && m_pointers.empty()) break;
            Layout();
            DispatchPointers();
            break;
        case Phase::RenderUI:
            Layout();  // positions game code may read, picture or not
            if (m_draws) Draw();
            break;
        default:
            break;
    }
}

// Items hold raw Graphic pointers, so they are dropped with the scene. Held pointers are forgotten
// without any up, exit or end-drag event.
void UISystem::OnSceneUnloaded() {
    m_canvasesChanged = true;
    m_items.clear();
    m_pointers.clear();
}

void UISystem::AddCanvas(Canvas* c) {
    m_canvasesChanged = true;
    m_canvases.push_back(c);
}
void UISystem::RemoveCanvas(Canvas* c) {
    m_canvasesChanged = true;
    std::erase(m_canvases, c);
    // Drawn items may belong to it; the next layout rebuilds them.
    m_items.clear();
}
void UISystem::AddEventSystem(EventSystem* e) {
    m_eventSystems.push_back(e);
}
void UISystem::RemoveEventSystem(EventSystem* e) {
    std::erase(m_eventSystems, e);
}
// The earliest added event system still registered is the current one. With none, the drag
// threshold is 10 and the smallest touch target 64.
EventSystem* UISystem::currentEventSystem() const {
    return m_eventSystems.empty() ? nullptr : m_eventSystems.front();
}

float UISystem::DragThreshold() const {
    const EventSystem* es = currentEventSystem();
    return es ? es->pixelDragThreshold : 10;
}
// Measured in canvas units: layout multiplies it by the canvas scale, so 64 at scale 2 becomes 128
// pixels. DragThreshold, in contrast, is compared with screen distance unscaled.
float UISystem::MinTouchTarget() const {
    const EventSystem* es = currentEventSystem();
    return es ? es->minTouchTargetSize : 64;
}

// --- layout ---

void UISystem::Layout() {
    m_canvasesChanged = false;
    m_items.clear();
    std::vector<Canvas*>& roots = m_roots;
    roots.clear();
    for (Canvas* c : m_canvases)
        if (c->isActiveAndEnabled() && !HasCanvasAbove(c->gameObject())) roots.push_back(c);
    // The sort is stable, so canvases with equal sortingOrder keep the order they were added in. A
    // higher order comes later in m_items and therefore lies on top.
    StableSortSmall(roots.begin(), roots.end(),
                    [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) LayoutCanvas(*c);
}

// A root canvas covers the whole screen whatever its own anchors say. Rects stay in screen pixels
// throughout the layout, and m_size is in canvas units: 1920 pixels at scale 2 are 960 units.
void UISystem::LayoutCanvas(Canvas& canvas) {
    const Rect screen{0, 0, float(Screen::width()), float(Screen::height())};
    GameObject& o = canvas.gameObject();
    const float scale = canvas.scaleFactor();
    if (RectTransform* rt = o.GetComponent<RectTransform>()) {
        rt->m_screenRect = screen;
        rt->m_size = Vec2(screen.w, screen.h) / scale;
        rt->m_canvas = &canvas;
    }
    const Vec3 centre(screen.w / 2, screen.h / 2, 0);
    if (o.transform().position() != centre) o.transform().SetPosition(centre);
    // Alpha multiplies down the tree, so 0.5 inside 0.5 gives 0.25, and one group that does not
    // block switches off raycasts for all below it. The group is passed by value, so siblings do
    // not affect each other.
    Group group;
    if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        group.alpha *= Clamp01(g->alpha);
        group.blocks = group.blocks && g->blocksRaycasts;
    }
    const float minTarget = MinTouchTarget() * scale;
    for (const auto& c : o.components())
        if (auto* gr = ComponentCast<Graphic>(c.get()); gr && gr->isActiveAndEnabled())
            m_items.push_back({gr, screen, group.alpha, group.blocks, scale, 0,
                               Vec2(screen.w / 2, screen.h / 2), minTarget});
    for (int i = 0; i < o.transform().childCount(); ++i) {
        GameObject& child = o.transform().GetChild(i)->gameObject();
        // An inactive child is skipped with its whole subtree, so nothing below it is drawn or
        // hit.
        if (child.activeInHierarchy()) LayoutObject(child, screen, scale, group, canvas);
    }
}

// Computes the object's rect from its parent's, then recurses. An object without a RectTransform
// takes over the parent's rect and hands it on to its children.
void UISystem::LayoutObject(GameObject& o, const Rect& parent, float scale, Group group,
                            Canvas& canvas) {
    Rect rect = parent;
    Vec2 pivotPoint(parent.x + parent.w / 2, parent.y + parent.h / 2);
    Vec2 pivot(0.5f);
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (rt) {
        const Vec2 pMin(parent.x, parent.y), pSize(parent.w, parent.h);
        const Vec2 aMin = pMin + rt->anchorMin * pSize;
        const Vec2 aMax = pMin + rt->anchorMax * pSize;
        // With both anchors equal the size is sizeDelta alone. With anchors 0 and 1 it is the
        // parent's size plus sizeDelta, so -20 on an 800 pixel parent at scale 1 gives 780.
        // Negative results become 0.
        const Vec2 size = glm::max(aMax - aMin + rt->sizeDelta * scale, Vec2(0));
        pivot = rt->pivot;
        // Example at scale 1 in an 800 × 600 parent at the origin: anchors and pivot at 0.5,
        // anchoredPosition (10, 0) and size 200 × 100 put the pivot at (410, 300) and the rect's
        // corner at (310, 250).
        pivotPoint = aMin + (aMax - aMin) * pivot + rt->anchoredPosition * scale;
        const Vec2 min = pivotPoint - size * pivot;
        rect = {min.x, min.y, size.x, size.y};
        rt->m_screenRect = rect;
        rt->m_size = size / scale;
        rt->m_canvas = &canvas;
        const Vec3 world(pivotPoint, 0);
        if (o.transform().position() != world) o.transform().SetPosition(world);
    }
    if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        group.alpha *= Clamp01(g->alpha);
        group.blocks = group.blocks && g->blocksRaycasts;
    }
    // The object's own scale and rotation change what it draws and where it catches pointers,
    // not the layout of its children.
    const Vec3 s = o.transform().localScale();
    // Scales around the pivot point: 100 wide at scale 1.5, with a centred pivot at x 400, becomes
    // 150 wide from x 325. The absolute value keeps sizes positive under a negative scale.
    Rect drawn = rect;
    drawn.w *= std::abs(s.x);
    drawn.h *= std::abs(s.y);
    drawn.x = pivotPoint.x - drawn.w * pivot.x;
    drawn.y = pivotPoint.y - drawn.h * pivot.y;
    // Items count rotation clockwise, so the signed angle is negated.
    const float rotation = -SignedZ(o.transform());
    const float minTarget = MinTouchTarget() * scale;
    // The object's graphics are added before its children are visited, so children are drawn over
    // their parent and later siblings over earlier ones.
    for (const auto& c : o.components())
        if (auto* gr = ComponentCast<Graphic>(c.get()); gr && gr->isActiveAndEnabled())
            m_items.push_back(
                {gr, drawn, group.alpha, group.blocks, scale, rotation, pivot, minTarget});
    for (int i = 0; i < o.transform().childCount(); ++i) {
        GameObject& child = o.transform().GetChild(i)->gameObject();
        if (child.activeInHierarchy()) LayoutObject(child, rect, scale, group, canvas);
    }
}

void UISystem::Draw() const {
    const float height = float(Screen::height());
    for (const Item& it : m_items) {
        // Fully transparent items are left out of the drawing only. Raycast does not look at
        // alpha, so they can still catch touches.
        if (it.alpha <= 0) continue;
        Graphic::Placement p;
        // Layout counts y up from the bottom, Submit gets it down from the top. On a screen 1080
        // high, an item at y 100 with height 50 goes to 930. The pivot's y is flipped to match.
        p.rect = {it.screen.x, height - (it.screen.y + it.screen.h), it.screen.w, it.screen.h};
        p.alpha = it.alpha;
        p.scale = it.scale;
        p.rotation = it.rotation;
        p.pivot = Vec2(it.pivot.x, 1 - it.pivot.y);
        it.graphic->Submit(p);
    }
}

// --- raycasts ---

GameObject* UISystem::Raycast(Vec2 screen) const {
    // Exact hits first, so a small target's enlarged area never takes a press from a neighbour.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->blocks && it->graphic->raycastTarget && it->screen.Contains(screen))
            return &it->graphic->gameObject();
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->blocks && it->graphic->raycastTarget &&
            Grow(it->screen, it->minTarget).Contains(screen))
            return &it->graphic->gameObject();
    return nullptr;
}

bool UISystem::PointerOver(int pointerId) const {
    // Negative ids stand for the mouse. A finger whose press was used by a handler counts as over
    // the interface until it is released, wherever it moves. A finger id without a touch gives
    // false.
    if (pointerId < 0) return Input::mousePresent() && Raycast(Input::mousePosition());
    for (const Touch& t : Input::touches()) {
        if (t.fingerId != pointerId) continue;
        auto p = m_pointers.find(pointerId);
        if (p != m_pointers.end() && p->second.claimed) return true;
        return Raycast(t.position) != nullptr;
    }
    return false;
}

// --- pointer events ---

void UISystem::DispatchPointers() {
    std::vector<int> seen;
    for (const Touch& t : Input::touches()) {
        seen.push_back(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            // A finger id that begins again while its old record is open first ends the old press
            // as canceled, so no click comes from it.
            if (auto old = m_pointers.find(t.fingerId); old != m_pointers.end())
                Release(old->second, true);
            Pointer& p = m_pointers[t.fingerId];
            p = Pointer{};
            Press(p, t);
            continue;
        }
        auto it = m_pointers.find(t.fingerId);
        if (it == m_pointers.end()) continue;  // began before the interface existed
        // Move runs before Release, so the final position is raycast again and the click is
        // decided by what lies under the finger at the end.
        Move(it->second, t);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release(it->second, t.phase == TouchPhase::Canceled);
            m_pointers.erase(it);
        }
    }
    // Pointers whose touch vanished without ending (a scene change) end as canceled.
    for (auto it = m_pointers.begin(); it != m_pointers.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            Release(it->second, true);
            it = m_pointers.erase(it);
        } else {
            ++it;
        }
    }
}

// Starts a pointer in a fixed order: enter events, then the down event, then the choice of the
// objects that will get the press and the drag. The two are searched for separately and may
// differ.
void UISystem::Press(Pointer& p, const Touch& t) {
    using H = PointerHandler;
    PointerEventData& d = p.data;
    d.pointerId = t.fingerId;
    d.position = d.pressPosition = t.position;
    d.delta = Vec2(0);
    GameObject* hit = Raycast(t.position);
    d.pointerCurrentRaycast = hit;
    UpdateEnter(p, hit);
    GameObject* press = HandlerObject(hit, H::kDown);
    d.m_used = false;
    if (press && Send(press, H::kDown, d)) p.claimed = true;
    // An object that takes clicks but no down events still becomes the press object, otherwise
    // Release would have nothing to click.
    if (!press) press = HandlerObject(hit, H::kClick);
    GameObject* drag = HandlerObject(hit, H::kDrag);
    p.press = IdOf(press);
    p.drag = IdOf(drag);
    p.handlerDrag = false;
    // One handler that wants the threshold is enough to impose it on the object. If none does, the
    // first movement starts the drag.
    if (drag)
        for (PointerHandler* h : HandlersOn(*drag, H::kDrag))
            p.handlerDrag = p.handlerDrag || h->useDragThreshold();
    d.pointerPress = press;
    d.pointerDrag = drag;
    d.eligibleForClick = true;
    d.dragging = false;
}

void UISystem::Move(Pointer& p, const Touch& t) {
    using H = PointerHandler;
    PointerEventData& d = p.data;
    d.position = t.position;
    d.delta = t.deltaPosition;
    GameObject* hit = Raycast(t.position);
    d.pointerCurrentRaycast = hit;
    UpdateEnter(p, hit);
    GameObject* press = Alive(p.press);
    GameObject* drag = Alive(p.drag);
    d.pointerPress = press;
    d.pointerDrag = drag;
    // A finger that rests sends no drag events, though the raycast and the enter and exit events
    // above are still brought up to date.
    if (!drag || d.delta == Vec2(0)) return;
    if (!d.dragging) {
        // Measured from the press point, not from the last frame, so slow moves add up. With a
        // threshold of 10, steps of 4 pixels in one direction start the drag at the third, at 12.
        const float moved = glm::length(d.position - d.pressPosition);
        if (p.handlerDrag && moved < DragThreshold()) return;
        d.m_used = false;
        Send(drag, H::kBeginDrag, d);
        // The move that begins the drag also goes on to send the first drag event below. When
        // press and drag are the same object, the click stays possible.
        d.dragging = true;
        // A drag taken by another object than the press ends the press without a click.
        if (press && press != drag) {
            d.m_used = false;
            Send(press, H::kUp, d);
            d.eligibleForClick = false;
            p.press = 0;
            d.pointerPress = nullptr;
        }
    }
    d.m_used = false;
    Send(drag, H::kDrag, d);
}

// Sends up, click and end drag in that order, then exits. d.dragging is reset only after them, so
// a click handler can still see that the press had become a drag.
void UISystem::Release(Pointer& p, bool canceled) {
    using H = PointerHandler;
    PointerEventData& d = p.data;
    GameObject* press = Alive(p.press);
    GameObject* drag = Alive(p.drag);
    d.pointerPress = press;
    d.pointerDrag = drag;
    if (canceled) d.pointerCurrentRaycast = nullptr;  // may be stale: no fresh raycast
    if (press) {
        d.m_used = false;
        Send(press, H::kUp, d);
        // The press object is looked up again because its up handler may have destroyed or hidden
        // it. A click also needs the nearest click handler under the finger to be that same
        // object.
        const bool click = !canceled && d.eligibleForClick && Alive(p.press) &&
                           HandlerObject(d.pointerCurrentRaycast, H::kClick) == press;
        if (click) {
            d.m_used = false;
            Send(press, H::kClick, d);
        }
    }
    // End drag is sent only for a drag that really began, and the object is looked up afresh after
    // the handlers above.
    if (d.dragging && Alive(p.drag)) {
        d.m_used = false;
        Send(Alive(p.drag), H::kEndDrag, d);
    }
    d.dragging = false;
    UpdateEnter(p, nullptr);
    p.press = p.drag = 0;
    p.claimed = false;
}

// Exit to the objects of the old hit's chain that the new one leaves, enter to the new ones.
void UISystem::UpdateEnter(Pointer& p, GameObject* hit) {
    using H = PointerHandler;
    GameObject* old = Alive(p.enter);
    if (old == hit) return;
    auto chain = [](GameObject* o) {
        std::vector<GameObject*> c;
        for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
            c.push_back(&t->gameObject());
        return c;
    };
    // Compares the two chains from object to root. Moving from one button to another in the same
    // panel sends exit to the first and enter to the second, and the shared panel gets neither.
    // Exits go out before enters.
    const std::vector<GameObject*> before = chain(old), after = chain(hit);
    for (GameObject* o : before)
        if (std::find(after.begin(), after.end(), o) == after.end()) {
            p.data.m_used = false;
            Send(o, H::kExit, p.data);
        }
    for (GameObject* o : after)
        if (std::find(before.begin(), before.end(), o) == before.end()) {
            p.data.m_used = false;
            Send(o, H::kEnter, p.data);
        }
    p.enter = IdOf(hit);
}

}  // namespace jl
