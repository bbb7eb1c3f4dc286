/*
 * Builds UI objects from code, with positions given from the parent's top-left corner and y
 * growing downwards. Box and Fill create placed objects, the Add helpers attach one component
 * each, and the button and dialog helpers combine these. Buttons hold a target object and a method
 * name rather than a function, so the target's component must have that method registered.
 * Ellipsize shortens text by measuring it again after each cut.
 */
#include "platform/ui_build.h"

#include <algorithm>

#include "platform/render.h"

namespace jl::ui_build {

GameObject* Box(Transform& parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* o = GameObject::Create(name, &parent);
    auto* r = o->AddComponent<RectTransform>();
    // Anchor and pivot are both at the top-left corner, where y grows upwards in the layout, so y
    // is negated below to let callers count downwards.
    r->anchorMin = r->anchorMax = {0, 1};
    r->pivot = {0, 1};
    r->anchoredPosition = {x, -y};
    r->sizeDelta = {w, h};
    return o;
}

GameObject* Fill(Transform& parent, const std::string& name) {
    GameObject* o = GameObject::Create(name, &parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // With the anchors at opposite corners, sizeDelta is added to the parent's size, so zero means
    // exactly as large as the parent.
    r->sizeDelta = {0, 0};
    return o;
}

Image* AddImage(GameObject& o, Color color, const std::string& sprite, bool raycastTarget) {
    auto* image = o.AddComponent<Image>();
    image->color = color;
    image->raycastTarget = raycastTarget;
    if (!sprite.empty()) image->sprite = Assets::Load<Texture>(sprite);
    return image;
}

Text* AddText(GameObject& o, const std::string& text, float size, TextAlign align, Color color) {
    auto* t = o.AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    // Labels let the pointer through, so a click on a button's text reaches the image behind it.
    t->raycastTarget = false;
    return t;
}

Button* AddButton(GameObject& o, GameObject& target, const std::string& method, Arg arg) {
    Binding b;
    b.target = &target;
    b.targetId = target.GetInstanceID();
    b.method = method;
    b.arg = std::move(arg);
    auto* button = o.AddComponent<Button>();
    button->onClick.push_back(std::move(b));
    return button;
}

GameObject* IconButton(Transform& parent, GameObject& target, const std::string& method,
                       const std::string& icon, float x, float y, float w, float h, Arg arg) {
    // The method name also serves as the object's name.
    GameObject* b = Box(parent, method, x, y, w, h);
    AddImage(*b, kButtonColor, "hud/button", true);
    AddButton(*b, target, method, std::move(arg));
    // A square icon of 56 % of the shorter side, centred: a 60 x 56 button gets one of about 31.4,
    // placed 14.3 from the left.
    const float side = std::min(w, h) * 0.56f;
    AddImage(*Box(b->transform(), "Icon", (w - side) / 2, (h - side) / 2, side, side), Color(1),
             icon);
    return b;
}

GameObject* TextButton(Transform& parent, GameObject& target, const std::string& method,
                       const std::string& label, float x, float y, float w, float h, Color color) {
    GameObject* b = Box(parent, method, x, y, w, h);
    AddImage(*b, color, "hud/button", true);
    AddButton(*b, target, method);
    AddText(*Fill(b->transform(), "Label"), label, 26, TextAlign::MiddleCenter);
    return b;
}

Dialog BuildDialog(GameObject& screen, float w, float h, const std::string& title,
                   const std::string& closeMethod) {
    // Covers the whole screen and takes pointer hits, so clicks beside the panel do not reach what
    // lies beneath. It is created before the panel to lie behind it.
    AddImage(*Fill(screen.transform(), "Backdrop"), {0, 0, 0, 0.58f}, "", true);
    GameObject* panel = GameObject::Create("Panel", &screen.transform());
    panel->AddComponent<RectTransform>()->sizeDelta = {w, h};
    AddImage(*panel, kPanelColor, "", true);
    Transform& p = panel->transform();
    // The title ends at w - 96, clear of the close button that starts at w - 64.
    Text* t = AddText(*Box(p, "Title", 24, 10, w - 120, 48), title, 30, TextAlign::MiddleLeft);
    t->bold = true;
    t->overflow = TextOverflow::Ellipsis;
    IconButton(p, screen, closeMethod, "ui/media/close", w - 64, 8, 52, 52);
    return {&p, t};
}

namespace {

// Whole UTF-8 characters: how many bytes the last one of s takes, and the first one of s.
size_t LastCharBytes(const std::string& s) {
    // Bytes of the form 10xxxxxx continue a character. For a text ending in é (C3 A9), A9 is one
    // of these and C3 is not, so the count stops at 2. An empty string gives 0.
    size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
    return std::min(n, s.size());
}
size_t FirstCharBytes(const std::string& s) {
    size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return std::min(n, s.size());
}

}  // namespace

// Returns the text unchanged if it fits. Cutting in the middle keeps both ends: abcdef is split
// into abc and def and tried as abc…ef, then ab…ef, and so on.
std::string Ellipsize(const std::string& text, float size, float width, bool bold, bool middle) {
    if (Draw2D::MeasureText(text, size, bold).x <= width) return text;
    // Characters go one at a time (from the end, or alternately from both sides of the middle)
    // until the rest and the ellipsis fit.
    std::string head = text, tail;
    if (middle) {
        head = text.substr(0, text.size() / 2);
        while (!head.empty() && (static_cast<unsigned char>(text[head.size()]) & 0xC0) == 0x80)
            head.pop_back();  // split between whole characters
        tail = text.substr(head.size());
    }
    bool fromTail = middle;
    while (!head.empty() || !tail.empty()) {
        // The tail loses characters from its front and the head from its end, so the gap grows
        // outwards from the split. Once one side is empty, the other is cut alone.
        if (fromTail && !tail.empty())
            tail.erase(0, FirstCharBytes(tail));
        else if (!head.empty())
            head.erase(head.size() - LastCharBytes(head));
        else
            tail.erase(0, FirstCharBytes(tail));
        fromTail = middle && !fromTail;
        const std::string shortened = head + "…" + tail;
        if (Draw2D::MeasureText(shortened, size, bold).x <= width) return shortened;
    }
    // Even the bare ellipsis is too wide, but it is returned all the same, so the result can
    // exceed width.
    return "…";
}

}  // namespace jl::ui_build
