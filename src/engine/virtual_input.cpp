/*
 * Lets on-screen controls act as input axes. Axes are registered by name in one process-wide map
 * that holds plain pointers and owns none of them, and reads by name merge a registered axis with
 * the device axis of the same name.
 */
#include "platform/virtual_input.h"

#include <cmath>
#include <map>

#include "platform/input.h"
#include "platform/log.h"

namespace jl {
namespace {

// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, VirtualAxis*, std::less<>>& Registry() {
    static std::map<std::string, VirtualAxis*, std::less<>> axes;
    return axes;
}

float Read(std::string_view name, bool raw) {
    const float device =
        Input::HasAxis(name) ? (raw ? Input::GetAxisRaw(name) : Input::GetAxis(name)) : 0;
    const auto& axes = Registry();
    const auto it = axes.find(name);
    if (it == axes.end()) return device;
    // A registered axis that doesn't match the input manager replaces the device, even at 0.
    // Otherwise the larger magnitude wins and a tie goes to the virtual axis: own -0.4 against
    // device 0.3 gives -0.4.
    const float own = it->second->GetValue();
    if (!it->second->matchWithInputManager()) return own;
    return std::abs(own) >= std::abs(device) ? own : device;
}

}  // namespace

VirtualAxis::VirtualAxis(std::string name, bool matchWithInputManager)
    : m_name(std::move(name)), m_match(matchWithInputManager) {}

// Leaves the registry first, which would otherwise keep a pointer to a dead axis.
VirtualAxis::~VirtualAxis() {
    Remove();
}

// A refused value leaves the previous one in force.
void VirtualAxis::Update(float value) {
    if (!std::isfinite(value)) {
        LogWarning("Virtual axis '{}': refused a non-finite value", m_name);
        return;
    }
    m_value = value;
}

void VirtualAxis::Remove() {
    auto& axes = Registry();
    const auto it = axes.find(m_name);
    // The name may belong to another axis by now, so the entry goes only if it points to this one.
    if (it != axes.end() && it->second == this) axes.erase(it);
}

bool CrossInput::RegisterVirtualAxis(VirtualAxis* axis) {
    if (!axis) return false;
    auto& axes = Registry();
    if (axes.count(axis->name())) {
        LogError("There is already a virtual axis named {}", axis->name());
        return false;
    }
    axes.emplace(axis->name(), axis);
    return true;
}

void CrossInput::UnRegisterVirtualAxis(std::string_view name) {
    auto& axes = Registry();
    if (const auto it = axes.find(name); it != axes.end()) axes.erase(it);
}

bool CrossInput::AxisExists(std::string_view name) {
    return Registry().count(name) > 0;
}

VirtualAxis* CrossInput::VirtualAxisReference(std::string_view name) {
    const auto& axes = Registry();
    const auto it = axes.find(name);
    return it == axes.end() ? nullptr : it->second;
}

void CrossInput::SetAxis(std::string_view name, float value) {
    // A name that isn't registered is ignored.
    if (VirtualAxis* axis = VirtualAxisReference(name)) axis->Update(value);
}

float CrossInput::GetAxis(std::string_view name) {
    return Read(name, false);
}
float CrossInput::GetAxisRaw(std::string_view name) {
    return Read(name, true);
}

}  // namespace jl
