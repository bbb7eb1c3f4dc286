// Template parts of platform/scene.h.
#pragma once

namespace jl {

// Declares a component type inside its class body: JL_COMPONENT(GameManager, jl::Component).
// The matching JL_REGISTER(GameManager) goes into the .cpp, next to T::Reflect, which declares the
// public fields and operations once for loading, copying and tests.
#define JL_COMPONENT(T, Base)                                                 \
public:                                                                       \
    using Super = Base;                                                       \
    using JlSelf = T;                                                         \
    static const ::jl::TypeInfo& StaticType();                                \
    const ::jl::TypeInfo& type() const override { return StaticType(); }      \
    static void Reflect(::jl::TypeBuilder<T>& b);                             \
    static uint32_t JlCallbacks();                                            \
    template <class>                                                          \
    friend struct ::jl::detail::Dispatch;                                     \
                                                                              \
public:

template <class T>
class TypeBuilder;

namespace detail {
// T declares itself a component type (its own JL_COMPONENT), so its TypeInfo tells what is a T;
// anything else (an interface several components implement) is asked of the dynamic type.
template <class T>
concept OwnComponentType = requires { typename T::JlSelf; } &&
                           std::is_same_v<typename T::JlSelf, std::remove_const_t<T>>;
}  // namespace detail

// The component as a T, or null.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (detail::OwnComponentType<T>)
        return c && detail::IsA(*c, T::StaticType()) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (!c->destroyed())
            if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (!c->destroyed())
            if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy && !m_template) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : m_transform.m_children)
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T, class F>
void GameObject::ForEachComponentInChildren(F&& f, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy && !m_template) return;
    for (const auto& c : m_components)
        if (!c->destroyed())
            if (T* t = ComponentCast<T>(c.get())) f(*t);
    for (const Transform* child : m_transform.m_children)
        child->gameObject().ForEachComponentInChildren<T>(f, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachComponentInChildren<T>([&out](T& t) { out.push_back(&t); }, includeInactive);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
Weak<T>::Weak(T* target) : m_target(target) {
    if (target) m_id = target->GetInstanceID();
}

template <class T>
T* Weak<T>::get() const {
    if (!m_target) return nullptr;
    if constexpr (std::is_base_of_v<GameObject, T>)
        return IsAliveObject(m_id) ? m_target : nullptr;
    else
        return IsAliveComponent(m_id) ? m_target : nullptr;
}

}  // namespace jl
