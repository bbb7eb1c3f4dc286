// The virtual input layer: named axes that code creates, registers, writes, reads and removes
// (the tilt steering axis), over the keyboard and game-controller axes of platform/input.h.
//
// Reading an axis by name: a registered virtual axis gives its value; one marked to match the
// input manager's axis of the same name gives whichever of its own value and the device axis is
// further from zero, so keys and sticks still work beside an axis that is never written. A name
// without a virtual axis reads the device axis ("Horizontal", "Vertical", "Jump"), or 0 when the
// devices have no axis of that name.
//
// The registry lives for the process (like the game's class-level state); an axis removes itself
// when it is destroyed.
#pragma once

#include <string>
#include <string_view>

namespace jl {

class VirtualAxis {
public:
    explicit VirtualAxis(std::string name, bool matchWithInputManager = true);
    ~VirtualAxis();
    VirtualAxis(const VirtualAxis&) = delete;
    VirtualAxis& operator=(const VirtualAxis&) = delete;

    const std::string& name() const { return m_name; }
    bool matchWithInputManager() const { return m_match; }
    void Update(float value);  // NaN and infinities are refused (the value stays)
    float GetValue() const { return m_value; }
    float GetValueRaw() const { return m_value; }
    // Unregisters this axis if it is the one registered under its name.
    void Remove();

private:
    std::string m_name;
    bool m_match;
    float m_value = 0;
};

class CrossInput {
public:
    // Refused, with the error line "There is already a virtual axis named " + name, when the
    // name is taken; the first axis stays in force. The caller keeps ownership.
    static bool RegisterVirtualAxis(VirtualAxis* axis);
    static void UnRegisterVirtualAxis(std::string_view name);
    static bool AxisExists(std::string_view name);  // a virtual axis holds the name
    static VirtualAxis* VirtualAxisReference(std::string_view name);
    static void SetAxis(std::string_view name, float value);  // on the registered axis, if any
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
};

}  // namespace jl
