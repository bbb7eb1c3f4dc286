// The user interface service: lays out the canvases, routes touches to pointer handlers and
// queues the canvases' drawing. One per engine; components reach it through Get().
#pragma once

#include <map>
#include <vector>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace jl {

class UISystem : public EngineSystem {
public:
    explicit UISystem(bool draws = true);  // draws: queue the canvases' drawing each frame
    ~UISystem() override;
    static UISystem* Get();  // null when no engine runs

    void Run(Phase phase) override;
    void OnSceneUnloaded() override;

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void AddEventSystem(EventSystem* e);
    void RemoveEventSystem(EventSystem* e);
    EventSystem* currentEventSystem() const;

    void Layout();
    GameObject* Raycast(Vec2 screen) const;
    bool PointerOver(int pointerId) const;

private:
    struct Item {
        Graphic* graphic;
        Rect screen;  // bottom-left origin, after the object's own scale
        float alpha;
        bool blocks;
        float scale;
        float rotation;   // clockwise on screen
        Vec2 pivot;       // bottom-left origin
        float minTarget;  // pixels
    };
    struct Group {
        float alpha = 1;
        bool blocks = true;
    };
    struct Pointer {
        PointerEventData data;
        int press = 0, drag = 0, enter = 0;  // instance ids; 0 none
        bool claimed = false;                // a handler used its press
        bool handlerDrag = false;            // the drag handler wants the threshold
    };

    void LayoutCanvas(Canvas& canvas);
    void LayoutObject(GameObject& o, const Rect& parent, float scale, Group group, Canvas& canvas);
    void Draw() const;

    void DispatchPointers();
    void Press(Pointer& p, const Touch& t);
    void Move(Pointer& p, const Touch& t);
    void Release(Pointer& p, bool canceled);
    void UpdateEnter(Pointer& p, GameObject* hit);

    float DragThreshold() const;
    float MinTouchTarget() const;

    std::vector<Canvas*> m_canvases;
    std::vector<EventSystem*> m_eventSystems;
    std::vector<Item> m_items;  // drawing order
    std::vector<Canvas*> m_roots;  // Layout's, kept for its capacity
    bool m_draws;
    bool m_canvasesChanged = true;  // since the last layout
    std::map<int, Pointer> m_pointers;
};

}  // namespace jl
