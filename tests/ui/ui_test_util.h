// Shared pieces of the interface tests: a component whose operations record their calls (bound
// from scene files), and touch injection in screen pixels (bottom-left origin).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/ui.h"

class UiProbe : public jl::Component {
    JL_COMPONENT(UiProbe, jl::Component)
    std::vector<std::string> calls;

    void TombolNone() { calls.push_back("none"); }
    void TombolInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void TombolFloat(float v) { calls.push_back(fmt::format("float {}", v)); }
    void TombolString(std::string v) { calls.push_back("string " + v); }
    void TombolBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

namespace uitest {

inline void Touch(jl::InputEvent::Type type, int finger, jl::Vec2 at) {
    jl::InputEvents::Push(jl::InputEvent::Touch(type, finger, at));
}
inline void Down(int finger, jl::Vec2 at) {
    Touch(jl::InputEvent::Type::TouchDown, finger, at);
}
inline void MoveTo(int finger, jl::Vec2 at) {
    Touch(jl::InputEvent::Type::TouchMove, finger, at);
}
inline void Up(int finger, jl::Vec2 at) {
    Touch(jl::InputEvent::Type::TouchUp, finger, at);
}

// Builds and activates a scene file under assets/ (e.g. "test/ui/buttons.json").
inline std::vector<jl::GameObject*> LoadFile(jl::World& world, const std::string& file) {
    std::vector<jl::GameObject*> roots;
    EXPECT_TRUE(jl::BuildFromFile(world, file, roots)) << file;
    for (jl::GameObject* r : roots) world.Activate(*r);
    return roots;
}

// Finds an object by name anywhere in the world (active or not).
inline jl::GameObject* Named(jl::World& world, const std::string& name) {
    for (jl::GameObject* o : world.objects())
        if (o->name() == name) return o;
    ADD_FAILURE() << "no object " << name;
    return nullptr;
}

// A full screen canvas with one element, built by code.
struct Element {
    jl::GameObject* object;
    jl::RectTransform* rect;
};
inline jl::GameObject* MakeCanvas() {
    jl::GameObject* c = jl::GameObject::Create("Canvas");
    c->AddComponent<jl::Canvas>();
    return c;
}
inline Element MakeElement(jl::GameObject* parent, const std::string& name, jl::Vec2 bottomLeft,
                           jl::Vec2 size) {
    jl::GameObject* o = jl::GameObject::Create(name, &parent->transform());
    auto* rt = o->AddComponent<jl::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = jl::Vec2(0);
    rt->anchoredPosition = bottomLeft;
    rt->sizeDelta = size;
    return {o, rt};
}

}  // namespace uitest
