// A colour picker control: a hue ring around a saturation/value square. Pressing or dragging in
// the ring picks the hue, in the square the saturation (left to right) and value (bottom to top).
// Every change is reported to the listeners and to onValueChanged's bindings.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"

namespace jl {

Color HsvToColor(float h, float s, float v);  // h, s, v in 0…1; alpha 1
void ColorToHsv(Color c, float& h, float& s, float& v);

class ColorPicker : public Graphic, public PointerHandler {
    JL_COMPONENT(ColorPicker, Graphic)
    Color value{1, 1, 1, 1};  // the chosen colour
    float ringWidth = 0.16f;  // of the control's size
    Event onValueChanged;     // bindings are called without an argument

    using Listener = std::function<void(Color)>;
    int AddListener(Listener listener);  // returns an id
    void RemoveListener(int id);
    void SetValue(Color c);  // notifies when it changed
    float hue() const { return m_h; }
    float saturation() const { return m_s; }
    float brightness() const { return m_v; }

    void Submit(const Placement& p) const override;
    unsigned pointerEvents() const override { return kDown | kUp | kBeginDrag | kDrag | kEndDrag; }
    bool useDragThreshold() const override { return false; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override { m_grab = Grab::None; }
    void OnDrag(PointerEventData& e) override;

protected:
    void Awake() override;

private:
    enum class Grab { None, Ring, Square };
    void PickAt(Vec2 screen);
    void Changed();
    void PaintSquare() const;

    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
    float m_h = 0, m_s = 0, m_v = 1;
    Grab m_grab = Grab::None;
    mutable std::unique_ptr<Texture> m_square;  // saturation/value of the current hue
    mutable float m_squareHue = -1;
};

}  // namespace jl
