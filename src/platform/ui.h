// The user interface: screen-space canvases of anchored rectangles, texts, images, canvas groups,
// buttons, sliders, toggles and pointer event triggers.
//
// Coordinates. Screen positions are pixels from the BOTTOM-LEFT corner, y up (as platform/input.h
// touches and the mouse). A Canvas lays its children out in canvas units, scaled so that its
// reference resolution fits the screen (CanvasScaler-style "scale with screen size" between
// matching the width and the height). After layout, every object with a RectTransform has its
// Transform's world position at its pivot in screen pixels, so code may read a HUD element's
// screen position from transform().position(); its Transform's z rotation turns what it draws
// (positive counter-clockwise, as for any transform). The layout owns those positions: move an
// element through its RectTransform, not its Transform.
//
// Frame. Layout runs after a scene switch (so Start sees final positions), before pointer events
// (Phase::UIEvents) and before drawing (Phase::RenderUI). Pointer events come from
// Input::touches() (the mouse acts as touch 0): a press goes to the topmost raycast target under
// the pointer and from there up the parents to the first object that handles it. Inactive objects
// and disabled components neither draw nor receive events.
//
// Scene files bind buttons to operations: "onClick": [{"target": "#gm", "method": "TombolLampu",
// "arg": 1}]. A full-screen overlay (a fade) should set "raycastTarget": false, or it takes every
// press, transparent or not.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/draw2d.h"
#include "platform/reflect.h"
#include "platform/render.h"  // Texture, for sprite fields
#include "platform/scene.h"

namespace jl {

class RectTransform;

// How a canvas scales its reference resolution onto the screen. MatchWidthOrHeight mixes the
// width and height ratios by matchWidthOrHeight; Expand takes the smaller ratio, so the whole
// reference layout fits on any screen and the canvas only grows beyond it the other way (a layout
// whose elements are clear of each other at the reference stays clear on every screen shape).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

// The root of a screen-space user interface (draws over the 3D view). Canvases draw in ascending
// sortingOrder; a Canvas below another Canvas is laid out as a plain element of its parent.
class Canvas : public Component {
    JL_COMPONENT(Canvas, Component)
    Vec2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0 scales by width, 1 by height, between: geometric mix
    bool scaleWithScreenSize = true;  // false: one canvas unit is one pixel
    int sortingOrder = 0;

    float scaleFactor() const;  // screen pixels per canvas unit
    // Lays out every canvas now (after code moved elements and needs their rects this frame).
    static void ForceUpdateCanvases();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Where an element sits inside its parent's rectangle, in canvas units (y up). An object under a
// canvas without a RectTransform fills its parent.
class RectTransform : public Component {
    JL_COMPONENT(RectTransform, Component)
    Vec2 anchorMin{0.5f};  // 0…1 of the parent's rect, (0, 0) its bottom-left
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};          // 0…1 of the own rect
    Vec2 anchoredPosition{0};  // pivot offset from the anchors' reference point
    Vec2 sizeDelta{100};       // size beyond the anchors' span

    // From the last layout: screen pixels (bottom-left origin) and the size in canvas units.
    Rect screenRect() const { return m_screenRect; }
    Vec2 size() const { return m_size; }
    Vec2 screenPivot() const;
    Canvas* canvas() const { return m_canvas; }

private:
    friend class UISystem;
    Rect m_screenRect;
    Vec2 m_size{0};
    Canvas* m_canvas = nullptr;
};

// Something drawn: colour, and whether it catches pointers (raycastTarget).
class Graphic : public Component {
    JL_COMPONENT(Graphic, Component)
    Color color{1};
    bool raycastTarget = true;

    // Multiplied into the colour while drawing; selectables set it (pressed and disabled looks),
    // so code that sets `color` keeps its value.
    Color tint{1};

    struct Placement {
        Rect rect;           // screen pixels, top-left origin (Draw2D's convention)
        float alpha = 1;     // of the enclosing canvas groups
        float scale = 1;     // canvas scale factor
        float rotation = 0;  // degrees clockwise on screen
        Vec2 pivot{0.5f};    // in the rect, top-left origin
    };
    virtual void Submit(const Placement& p) const = 0;
};

class Image : public Graphic {
    JL_COMPONENT(Image, Graphic)
    Texture* sprite = nullptr;                 // null: a plain colour rectangle
    FillMethod fillMethod = FillMethod::None;  // None draws the whole picture
    float fillAmount = 1;                      // 0…1 of the fill method
    int fillOrigin = 0;                        // see QuadDraw
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Nine-slice: this many sprite pixels at each edge keep their size (in canvas units) while
    // the middle stretches, so rounded corners stay round on a wide button. 0 stretches it all.
    float border = 0;

    void Submit(const Placement& p) const override;
};

// Overflow: lines longer than the rect run past it; Clip cuts the drawing at the rect; Ellipsis
// shortens each long line at its end with "…" (EllipsisMiddle in its middle, keeping a path's
// file name) and clips lines beyond the rect's height (a console's oldest).
enum class TextOverflow { Overflow, Clip, Ellipsis, EllipsisMiddle };

class Text : public Graphic {
    JL_COMPONENT(Text, Graphic)
    std::string text;
    float fontSize = 24;  // canvas units
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
    TextOverflow overflow = TextOverflow::Overflow;

    void Submit(const Placement& p) const override;

private:
    mutable std::string m_shortened, m_shortenedFrom;  // the last Ellipsis result
    mutable float m_shortenedWidth = -1;
};

// Alpha and interaction of a subtree; nested groups multiply (alpha) and combine (the flags).
class CanvasGroup : public Component {
    JL_COMPONENT(CanvasGroup, Component)
    float alpha = 1;  // read clamped to 0…1
    bool interactable = true;
    bool blocksRaycasts = true;  // false: the subtree lets pointers through
};

// --- pointer events ---------------------------------------------------------------------------
struct PointerEventData {
    int pointerId = 0;  // the touch's fingerId (the mouse is touch 0)
    Vec2 position{0};   // screen pixels, bottom-left origin
    Vec2 delta{0};      // movement since the last event of this pointer
    Vec2 pressPosition{0};
    GameObject* pointerPress = nullptr;  // the object that took the press (gets up and click)
    GameObject* pointerDrag = nullptr;   // the object that handles its drag
    GameObject* pointerCurrentRaycast = nullptr;  // topmost raycast target under it
    bool dragging = false;
    bool eligibleForClick = false;

    // Marks the event used: the pointer then belongs to the interface until it is lifted, so
    // EventSystem::IsPointerOverGameObject reports it over the interface even where it slides
    // off the element (a steering wheel held and dragged across the scene).
    void Use() { m_used = true; }
    bool used() const { return m_used; }

private:
    friend class UISystem;
    bool m_used = false;
};

// Implemented by components that take pointer events (Button, Slider, Toggle, EventTrigger and
// game components such as a steering wheel). A press is delivered to the first object, from the
// hit object up its parents, with an active and enabled handler for it.
class PointerHandler {
public:
    enum Events : unsigned {
        kDown = 1,
        kUp = 2,
        kClick = 4,
        kBeginDrag = 8,
        kDrag = 16,
        kEndDrag = 32,
        kEnter = 64,
        kExit = 128,
        kAll = 255
    };
    virtual ~PointerHandler() = default;
    virtual unsigned pointerEvents() const = 0;
    // false: dragging starts with the first movement instead of after a few pixels.
    virtual bool useDragThreshold() const { return true; }
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {
    }  // where the press was taken, even if lifted elsewhere
    virtual void OnPointerClick(PointerEventData&) {}  // lifted over the object that took the press
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
};

// The scene's event system: settings of pointer handling and the pointer-over query. Cameras
// that let the interface block touches look for it; without one nothing counts as blocked.
class EventSystem : public Component {
    JL_COMPONENT(EventSystem, Component)
    float pixelDragThreshold = 10;  // pixels a press moves before it becomes a drag
    float minTouchTargetSize = 64;  // canvas units: smaller targets catch presses this near

    static EventSystem* current();  // the first active one, or null
    // pointerId −1: the mouse; otherwise the touch with that fingerId (0 is also the mouse on a
    // desktop). True while the pointer is over a raycast target, or while it holds an event it
    // marked used.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The topmost raycast target at a screen position, or null.
    static GameObject* RaycastTop(Vec2 screenPosition);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Screens that cover the game (the file browser, the picture preview) take the keyboard while
// they show: the game's own key handling skips its keys while KeyboardTaken() is true.
namespace UI {
bool KeyboardTaken();
void TakeKeyboard();     // each Take is matched by one Release
void ReleaseKeyboard();
}  // namespace UI

// --- controls -----------------------------------------------------------------------------------
class Selectable : public Component {
    JL_COMPONENT(Selectable, Component)
    bool interactable = true;
    Graphic* targetGraphic = nullptr;  // tinted; defaults to the Graphic on the same object
    Color normalColor{1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Own flag and every enclosing CanvasGroup's.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed && m_inside; }

protected:
    void Awake() override;
    void LateUpdate() override;  // applies the tint
    bool m_pressed = false;
    bool m_inside = false;
};

// onDown on press, onUp on release (wherever the pointer is then, and also when the button is
// deactivated while held, so a momentary control never sticks), onClick when released over the
// button. Bindings without an "arg" call operations that take none.
class Button : public Selectable, public PointerHandler {
    JL_COMPONENT(Button, Selectable)
    Event onClick;
    Event onDown;
    Event onUp;

    unsigned pointerEvents() const override { return kDown | kUp | kClick | kEnter | kExit; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override { m_inside = true; }
    void OnPointerExit(PointerEventData& e) override { m_inside = false; }

protected:
    void OnDisable() override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue set by pressing and dragging along the slider. Bindings
// of onValueChanged without an "arg" receive the new value as a float.
class Slider : public Selectable, public PointerHandler {
    JL_COMPONENT(Slider, Selectable)
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    RectTransform* fillRect = nullptr;    // stretched from the start to the value
    RectTransform* handleRect = nullptr;  // placed at the value
    Event onValueChanged;

    void SetValue(float v);  // clamped, rounded when wholeNumbers; notifies when it changed
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;

    unsigned pointerEvents() const override { return kDown | kUp | kBeginDrag | kDrag | kEndDrag; }
    bool useDragThreshold() const override { return false; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override { m_pressed = false; }
    void OnDrag(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    float Clean(float v) const;
    void SetFromPointer(Vec2 screen);
    Vec2 m_offset{0};  // where on the handle it was grabbed: grabbing it does not move it
};

// An on/off switch flipped by a click; `graphic` (the check mark) shows while on. Bindings of
// onValueChanged without an "arg" receive the new state as a bool.
class Toggle : public Selectable, public PointerHandler {
    JL_COMPONENT(Toggle, Selectable)
    bool isOn = true;
    Graphic* graphic = nullptr;
    Event onValueChanged;

    void SetIsOn(bool on);  // notifies when it changed

    unsigned pointerEvents() const override { return kDown | kUp | kClick | kEnter | kExit; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override { m_pressed = false; }
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override { m_inside = true; }
    void OnPointerExit(PointerEventData& e) override { m_inside = false; }

protected:
    void LateUpdate() override;
};

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag
};

// Forwards every pointer event of its object: to the bindings of the scene file (onPointerDown
// …) and to listeners added by code. It takes all pointer events, so none pass on to parents.
class EventTrigger : public Component, public PointerHandler {
    JL_COMPONENT(EventTrigger, Component)
    Event onPointerDown;
    Event onPointerUp;
    Event onPointerClick;
    Event onBeginDrag;
    Event onDrag;
    Event onEndDrag;
    Event onPointerEnter;
    Event onPointerExit;

    using Listener = std::function<void(PointerEventData&)>;
    int AddListener(EventTriggerType type, Listener listener);  // returns an id
    void RemoveListener(int id);

    unsigned pointerEvents() const override { return kAll; }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }

private:
    void Fire(EventTriggerType type, PointerEventData& e);
    struct Entry {
        int id;
        EventTriggerType type;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    int m_nextId = 1;
};

}  // namespace jl

JL_ENUM_NAMES(jl::ScreenMatchMode, "MatchWidthOrHeight", "Expand")
JL_ENUM_NAMES(jl::FillMethod, "None", "Horizontal", "Vertical", "Radial360")
JL_ENUM_NAMES(jl::TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
JL_ENUM_NAMES(jl::TextOverflow, "Overflow", "Clip", "Ellipsis", "EllipsisMiddle")
JL_ENUM_NAMES(jl::SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")
JL_ENUM_NAMES(jl::EventTriggerType, "PointerEnter", "PointerExit", "PointerDown", "PointerUp",
              "PointerClick", "BeginDrag", "Drag", "EndDrag")
