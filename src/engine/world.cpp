/*
 * Owns the game objects and drives the life of their components. New objects and components stay
 * silent until activation calls Awake and OnEnable and queues Start; RunStarts then calls Start
 * and enters them in the update lists. Destruction only marks at first: SweepDestroyed runs the
 * last callbacks, purges the lists and then frees. Coroutines and delayed calls sit in lists with
 * plain owner pointers, so those lists must be purged before components go. Since callbacks may
 * create, disable or destroy things, loops here go by index and flags are set before the call.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/clock.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace jl {
namespace {
// One counter serves objects and components of every world, so an id is not handed out twice.
int g_nextId = 1;
constexpr double kTimeEpsilon = 1e-5;  // frame times summed in floating point land just short
}  // namespace

// One bit per id: id 130 is bit 2 of word 2. Storage starts at 1024 words, enough for ids below
// 65536, and at least doubles after that, so growth is rare. The id must not be negative.
void World::IdSet::Add(int id) {
    const auto word = static_cast<size_t>(id) >> 6;
    if (word >= m_words.size()) m_words.resize(std::max<size_t>({word + 1, 2 * m_words.size(), 1024}));
    m_words[word] |= 1ull << (id & 63);
}

World::World(bool templates) : m_templates(templates) {}

World::~World() {
    // Coroutine frames go first, while the components their locals may refer to still exist. No
    // OnDisable or OnDestroy is called from here.
    for (auto& r : m_routines)
        if (r.top) DestroyChain(r.top);
    m_routines.clear();
    // Children go with their parents' owners; detach everything first so no destructor walks a
    // freed parent.
    for (GameObject* o : m_objects) {
        o->m_transform.m_parent = nullptr;
        o->m_transform.m_children.clear();
    }
}

World& World::Templates() {
    static World templates(true);
    return templates;
}

World& World::Current() { return Engine::Current().world(); }

// Builds and registers the object without any callback; Activate must follow once its components
// are in place. The world owns it, and the returned pointer holds until the sweep that removes it.
GameObject* World::NewObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* o = owned.get();
    o->m_id = g_nextId++;
    o->m_template = m_templates;
    m_alive[o->m_id] = o;
    m_objects.push_back(o);
    m_owned.push_back(std::move(owned));
    if (parent) {
        o->m_transform.m_parent = parent;
        parent->m_children.push_back(&o->m_transform);
    }
    return o;
}

// Attaches the component without waking it and returns null for an abstract type. The pointer
// stays valid when the object's component list grows, because the list holds owning pointers
// rather than the components themselves.
Component* World::NewComponent(GameObject& object, const TypeInfo& type) {
    if (!type.create) {
        LogError("cannot add component {}: it is abstract", type.name);
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    c->m_object = &object;
    c->m_type = &type;
    c->m_id = g_nextId++;
    c->m_callbacks = type.callbacks;
    Component* raw = c.get();
    m_liveComponents.Add(raw->m_id);
    ++m_componentCount;
    object.m_components.push_back(std::move(c));
    return raw;
}

void World::Activate(GameObject& root) {
    // Objects in the templates world are never woken, so their components get no Awake or OnEnable
    // from here.
    if (m_templates) return;
    const Transform* p = root.m_transform.m_parent;
    ActivateTree(root, p ? p->m_object->m_activeInHierarchy : true);
}

// Brings a subtree's effective activity in line with its flags and fires callbacks only on a
// change. An object is active when its parent is, its own flag is set and it hasn't been swept: a
// child with its flag set under an inactive parent stays inactive.
void World::ActivateTree(GameObject& o, bool parentActive) {
    const bool now = parentActive && o.m_activeSelf && !o.m_swept;
    const bool was = o.m_activeInHierarchy;
    o.m_activeInHierarchy = now;
    if (now && !was) {
        // The size and the active flag are read again each round, since Awake or OnEnable may add
        // components or switch the object off, which ends the loop.
        for (size_t i = 0; i < o.m_components.size() && o.m_activeInHierarchy; ++i) {
            Component& c = *o.m_components[i];
            if (c.m_destroyed) continue;
            // Awake runs once in a component's life, even if the component is disabled; OnEnable
            // waits until it is enabled.
            if (!c.m_awoken) {
                c.m_awoken = true;
                c.Awake();
            }
            if (o.m_activeInHierarchy && c.m_enabled && !c.m_onEnabledCalled) EnableCallbacks(c);
        }
    } else if (!now && was) {
        for (size_t i = 0; i < o.m_components.size(); ++i) {
            Component& c = *o.m_components[i];
            if (c.m_onEnabledCalled) DisableCallbacks(c);
        }
        // Deactivation ends the coroutines for good; activating the object again doesn't resume
        // them.
        StopRoutinesOf(o);
    }
    if (now == was && !now) return;  // an inactive subtree stays inactive
    // Read again rather than taken from now, because the callbacks above may have changed it. An
    // object that was active already is still descended, so children added since get activated.
    const bool active = o.m_activeInHierarchy;
    for (size_t i = 0; i < o.m_transform.m_children.size(); ++i)
        ActivateTree(*o.m_transform.m_children[i]->m_object, active);
}

void World::SetRunning(Component& c) {
    c.m_running = c.m_enabled && c.m_object->m_activeInHierarchy && !c.m_destroyed;
}

// The flag is set before OnEnable so that a component disabling itself in there is seen as enabled
// and gets its OnDisable. Start is queued at most once at a time, and not again after it has run.
void World::EnableCallbacks(Component& c) {
    c.m_onEnabledCalled = true;
    SetRunning(c);
    c.OnEnable();
    if (!c.m_started && !c.m_startQueued) {
        c.m_startQueued = true;
        m_startQueue.push_back(&c);
    }
}

void World::DisableCallbacks(Component& c) {
    // Both flags drop before the callback, so a nested refresh from OnDisable can't call it a
    // second time.
    c.m_onEnabledCalled = false;
    c.m_running = false;
    c.OnDisable();
}

void World::RefreshActive(GameObject& o) {
    if (m_templates) return;
    const Transform* p = o.m_transform.m_parent;
    ActivateTree(o, p ? p->m_object->m_activeInHierarchy : true);
}

void World::RefreshEnabled(Component& c) {
    // Before Awake nothing is done: ActivateTree enables the component right after waking it.
    if (m_templates || !c.m_object->m_activeInHierarchy || !c.m_awoken) return;
    if (c.m_enabled && !c.m_onEnabledCalled)
        EnableCallbacks(c);
    else if (!c.m_enabled && c.m_onEnabledCalled)
        DisableCallbacks(c);
}

void World::RunStarts() {
    if (m_startQueue.empty()) return;
    // Trading the lists means that components enabled by a Start wait for the next RunStarts
    // instead of growing the list being walked.
    std::swap(m_startQueue, m_startSwap);
    for (Component* c : m_startSwap) {
        c->m_startQueued = false;
        // A component that was disabled before its turn is dropped here; since m_startQueued is
        // cleared, enabling it later queues it again.
        if (c->m_destroyed || c->m_started || !c->m_running) continue;
        c->m_started = true;
        // Entry happens once, together with Start. Disabling a component later clears m_running
        // but leaves it in these lists; only destruction takes it out.
        if (c->m_callbacks & detail::kCbUpdate) m_update.Add(*c);
        if (c->m_callbacks & detail::kCbFixedUpdate) m_fixed.Add(*c);
        if (c->m_callbacks & detail::kCbLateUpdate) m_late.Add(*c);
        c->Start();
    }
    m_startSwap.clear();
}

void World::Callbacks::Add(Component& c) {
    // Neighbours of one type form a run that is handed over in a single call, while the order of
    // starting is kept: types A, A, B, A make runs of 2, 1 and 1.
    if (runs.empty() || runs.back().type != c.m_type) runs.push_back({c.m_type, items.size(), 0});
    items.push_back(&c);
    ++runs.back().count;
}

// The lists only grow in RunStarts and shrink in SweepDestroyed, never while they run.
void World::Callbacks::RunAll(RunCallbacks TypeInfo::*which) const {
    for (const Run& r : runs) (r.type->*which)(items.data() + r.begin, r.count);
}

void World::Callbacks::RemoveDestroyed() {
    const size_t before = items.size();
    std::erase_if(items, [](const Component* c) { return c->m_destroyed; });
    if (items.size() == before) return;
    // Removal shifts the start of later runs and can join neighbours: taking B out of A, A, B, A
    // leaves a single run of 3, so all runs are rebuilt.
    runs.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        if (runs.empty() || runs.back().type != items[i]->m_type)
            runs.push_back({items[i]->m_type, i, 0});
        ++runs.back().count;
    }
}

void World::RunFixedUpdate() { m_fixed.RunAll(&TypeInfo::runFixedUpdate); }
void World::RunUpdate() { m_update.RunAll(&TypeInfo::runUpdate); }
void World::RunLateUpdate() { m_late.RunAll(&TypeInfo::runLateUpdate); }

// --- destruction ---

void World::MarkDestroyed(GameObject& o) {
    // The flag keeps an object from being queued twice. Its children aren't marked here;
    // DestroyNow reaches them during the sweep.
    if (o.m_destroyed) return;
    o.m_destroyed = true;
    m_destroyQueue.push_back(&o);
}

void World::MarkDestroyed(Component& c) {
    if (c.m_destroyed) return;
    c.m_destroyed = true;
    m_destroyComponents.push_back(&c);
}

void World::KeepOnLoad(GameObject& o) {
    // DestroyAllForLoad looks at root objects only, so the root is what must be kept, and with it
    // the whole tree. Ids are stored because a stale one matches nothing, unlike a stale pointer.
    GameObject& root = o.m_transform.root().gameObject();
    if (std::find(m_keepOnLoad.begin(), m_keepOnLoad.end(), root.m_id) == m_keepOnLoad.end())
        m_keepOnLoad.push_back(root.m_id);
}

// Runs the last callbacks of a subtree but frees nothing. Setting m_swept first stops a second
// entry and keeps ActivateTree from reviving the object. The object's own components are disabled
// before its children are visited, and its OnDestroy calls come after theirs.
void World::DestroyNow(GameObject& o) {
    if (o.m_swept) return;
    o.m_swept = true;
    o.m_destroyed = true;
    if (o.m_activeInHierarchy) {
        o.m_activeInHierarchy = false;
        for (size_t i = 0; i < o.m_components.size(); ++i)
            if (o.m_components[i]->m_onEnabledCalled) DisableCallbacks(*o.m_components[i]);
    }
    StopRoutinesOf(o);
    for (size_t i = 0; i < o.m_transform.m_children.size(); ++i)
        DestroyNow(*o.m_transform.m_children[i]->m_object);
    for (size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        const bool awoken = c.m_awoken && !c.m_destroyed;
        c.m_destroyed = true;
        c.m_running = false;
        if (awoken) c.OnDestroy();
    }
}

void World::SweepDestroyed() {
    // A sweep started from a destroyed object's callback is left to the running one, whose
    // loop takes what is marked meanwhile (and whose lists it would otherwise clear).
    if (m_sweeping || (m_destroyQueue.empty() && m_destroyComponents.empty())) return;
    m_sweeping = true;
    std::vector<Component*>& doomedComponents = m_doomedComponents;
    doomedComponents.clear();
    // Callbacks of the destroyed may destroy more; run until nothing new is marked.
    while (!m_destroyQueue.empty() || !m_destroyComponents.empty()) {
        std::vector<GameObject*>& objects = m_sweptObjects;
        objects.clear();
        // The lists trade buffers here; the queue takes as much room as the list it handed
        // over, so the next frame's marks fit as this frame's did.
        objects.swap(m_destroyQueue);
        m_destroyQueue.reserve(objects.capacity());
        for (GameObject* o : objects) DestroyNow(*o);
        std::vector<Component*>& comps = m_sweptComponents;
        comps.clear();
        comps.swap(m_destroyComponents);
        m_destroyComponents.reserve(comps.capacity());
        for (Component* c : comps) {
            // A swept object's components are released along with it, so they mustn't be queued
            // for separate removal.
            if (c->m_object->m_swept) continue;
            if (c->m_onEnabledCalled) DisableCallbacks(*c);
            c->m_running = false;
            StopRoutines(*c, "");
            if (c->m_awoken) c->OnDestroy();
            doomedComponents.push_back(c);
        }
    }
    // Must come before the erasing below, because the lists hold plain pointers and the purge
    // reads m_destroyed through them.
    RemoveFromLists();
    for (Component* c : doomedComponents) {
        if (c->m_object->m_swept) continue;
        m_liveComponents.Remove(c->m_id);
        --m_componentCount;
        auto& list = c->m_object->m_components;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [c](const auto& p) { return p.get() == c; }),
                   list.end());
    }
    for (GameObject* o : m_objects) {
        if (!o->m_swept) continue;
        m_alive.erase(o->m_id);
        for (auto& c : o->m_components) {
            m_liveComponents.Remove(c->m_id);
            --m_componentCount;
        }
        Transform* parent = o->m_transform.m_parent;
        // Only a surviving parent needs its child list mended; a swept one is freed in the same
        // pass.
        if (parent && !parent->m_object->m_swept) {
            auto& ch = parent->m_children;
            ch.erase(std::remove(ch.begin(), ch.end(), &o->m_transform), ch.end());
        }
    }
    // The plain pointers go before m_owned frees the objects, since this test reads m_swept
    // through them.
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                   [](GameObject* o) { return o->m_swept; }),
                    m_objects.end());
    m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(),
                                 [](const auto& o) { return o->m_swept; }),
                  m_owned.end());
    m_sweeping = false;
}

void World::RemoveFromLists() {
    auto gone = [](Component* c) { return c->m_destroyed; };
    for (Callbacks* c : {&m_update, &m_fixed, &m_late}) c->RemoveDestroyed();
    std::erase_if(m_startQueue, gone);
    for (auto& r : m_routines)
        if (r.owner->m_destroyed) r.stopped = true;
    for (auto& i : m_invokes)
        if (i.owner->m_destroyed) i.cancelled = true;
    // During a routine pass the records are only marked: the pass is walking this list, and a
    // coroutine may be in the middle of running, when its frame can't be destroyed. RunRoutines
    // clears them at its end.
    if (m_routinePass == 0) {
        for (auto& r : m_routines)
            if (r.stopped && r.top) DestroyChain(std::exchange(r.top, {}));
        std::erase_if(m_routines, [](const RoutineRec& r) { return !r.top; });
    }
    std::erase_if(m_invokes, [](const InvokeRec& i) { return i.cancelled; });
}

void World::DestroyAllForLoad(const std::vector<GameObject*>& spare) {
    // Marking the roots is enough, as the sweep takes their children along. Roots in the keep list
    // or in spare survive.
    for (GameObject* o : RootObjects()) {
        if (std::find(m_keepOnLoad.begin(), m_keepOnLoad.end(), o->m_id) != m_keepOnLoad.end())
            continue;
        if (std::find(spare.begin(), spare.end(), o) != spare.end()) continue;
        MarkDestroyed(*o);
    }
    SweepDestroyed();
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (GameObject* o : m_objects)
        if (!o->m_transform.m_parent) roots.push_back(o);
    return roots;
}

// An object that is marked but not yet swept is still found, because its entry leaves the map in
// the sweep.
GameObject* World::FindAlive(int id) const {
    auto it = m_alive.find(id);
    return it == m_alive.end() ? nullptr : it->second;
}

// --- routines ---

void World::DestroyChain(Routine::Handle top) {
    while (top) {
        // The link to the nested routine lives in the frame about to be destroyed, so it is read
        // first.
        Routine::Handle inner = top.promise().inner;
        top.destroy();
        top = inner;
    }
}

void World::StartRoutine(Component& owner, Routine routine, std::string name) {
    // The handle is owned here from now on, so a refused routine must be destroyed before
    // returning.
    Routine::Handle h = routine.Release();
    if (!h) return;
    if (!owner.m_object->m_activeInHierarchy || owner.destroyed()) {
        LogWarning("Coroutine couldn't be started because the game object '{}' is inactive",
                   owner.m_object->name());
        h.destroy();
        return;
    }
    m_routines.push_back({h, &owner, std::move(name)});
    // The routine runs up to its first wait before StartRoutine returns. If it finishes at once,
    // its record stays with an empty handle until a later cleanup.
    Advance(m_routines.size() - 1);
}

bool World::Advance(size_t index) {
    Routine::Handle h = m_routines[index].top;
    while (h.promise().inner) h = h.promise().inner;
    m_routines[index].running = true;
    // While the count is above zero, StopRoutines only marks, so a routine that stops itself
    // doesn't destroy the frame it is running in.
    ++m_routinePass;
    bool alive = true;
    for (;;) {
        h.resume();
        auto& p = h.promise();
        if (!h.done() && p.inner && p.wait == Routine::Wait::None) {
            h = p.inner;  // started a nested routine: run it to its first wait
            continue;
        }
        if (!h.done()) break;
        // When a nested routine ends, its frame is destroyed and the one awaiting it goes on in
        // the same call, without losing a frame. With no outer routine the whole chain is
        // finished.
        Routine::Handle outer = p.outer;
        h.destroy();
        if (!outer) {
            m_routines[index].top = {};
            alive = false;
            break;
        }
        outer.promise().inner = {};
        outer.promise().wait = Routine::Wait::None;
        h = outer;
    }
    --m_routinePass;
    // The record is looked up by index again, since the resumed code may have started routines and
    // moved the list's storage.
    m_routines[index].running = false;
    return alive;
}

// Resumes the routines whose wait is due at this point of the frame. A chain is judged by its
// innermost routine, the one actually waiting. The timed and conditional waits are checked in the
// NextFrame pass, and comparing waitFrame with the current frame keeps a wait from ending in the
// frame it was recorded for.
void World::RunRoutines(Routine::Wait kind) {
    if (m_routines.empty()) return;
    ++m_routinePass;
    const int frame = Time::frameCount();
    const int step = Clock::Current().stepCount();
    for (size_t i = 0; i < m_routines.size(); ++i) {
        const RoutineRec& r = m_routines[i];
        if (!r.top || r.stopped) continue;
        Routine::Handle h = r.top;
        while (h.promise().inner) h = h.promise().inner;
        const auto& p = h.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::Wait::NextFrame: ready = kind == Routine::Wait::NextFrame && p.waitFrame < frame; break;
            case Routine::Wait::Seconds:
                // The tolerance counts here: a wait due at 0.1 resumes when the summed time reads
                // 0.099995, rather than a whole frame later.
                ready = kind == Routine::Wait::NextFrame && p.waitFrame < frame &&
                        Time::timeAsDouble() + kTimeEpsilon >= p.resumeAt;
                break;
            case Routine::Wait::SecondsRealtime:
                ready = kind == Routine::Wait::NextFrame && p.waitFrame < frame &&
                        Clock::Current().unscaledTimeAsDouble() + kTimeEpsilon >= p.resumeAt;
                break;
            case Routine::Wait::Until:
                // The condition is tested last, so it isn't called in other passes or before a
                // frame has gone by.
                ready = kind == Routine::Wait::NextFrame && p.waitFrame < frame && p.condition &&
                        p.condition();
                break;
            case Routine::Wait::EndOfFrame: ready = kind == Routine::Wait::EndOfFrame; break;
            // Steps are compared by number, since one frame can hold several: a wait recorded in
            // step 7 ends in step 8 at the earliest.
            case Routine::Wait::FixedStep: ready = kind == Routine::Wait::FixedStep && p.waitStep < step; break;
            default: break;
        }
        if (ready) Advance(i);
    }
    --m_routinePass;
    // Only the outermost pass may destroy and erase; an inner one would shift records under a loop
    // still going by index.
    if (m_routinePass == 0) {
        for (auto& r : m_routines)
            if (r.stopped && r.top) DestroyChain(std::exchange(r.top, {}));
        std::erase_if(m_routines, [](const RoutineRec& r) { return !r.top; });
    }
}

void World::StopRoutines(const Component& owner, std::string_view name) {
    for (auto& r : m_routines) {
        // An empty name matches all of the owner's routines.
        if (r.owner != &owner || !r.top || (!name.empty() && r.name != name)) continue;
        r.stopped = true;
        if (m_routinePass == 0) DestroyChain(std::exchange(r.top, {}));
    }
    if (m_routinePass == 0) std::erase_if(m_routines, [](const RoutineRec& r) { return !r.top; });
}

void World::StopRoutinesOf(const GameObject& object) {
    for (const auto& c : object.m_components) StopRoutines(*c, "");
}

int World::CountRoutines(const Component& owner) const {
    int n = 0;
    for (const auto& r : m_routines) n += r.owner == &owner && r.top && !r.stopped;
    return n;
}

// --- delayed calls ---

void World::AddInvoke(Component& owner, std::string_view method, float delay, float repeat) {
    // The method is kept by name and looked up when due. Called within a fixed step, the delay
    // counts from the step's time.
    m_invokes.push_back({&owner, std::string(method), Time::timeAsDouble() + delay, repeat});
}

void World::CancelInvokes(const Component& owner, std::string_view method) {
    // Entries are marked, not erased, because a method called by RunInvokes may cancel while that
    // loop is running.
    for (auto& i : m_invokes)
        if (i.owner == &owner && (method.empty() || i.method == method)) i.cancelled = true;
}

bool World::HasInvoke(const Component& owner, std::string_view method) const {
    for (const auto& i : m_invokes)
        if (i.owner == &owner && !i.cancelled && (method.empty() || i.method == method))
            return true;
    return false;
}

void World::RunInvokes() {
    if (m_invokes.empty()) return;
    const double now = Time::timeAsDouble() + kTimeEpsilon;
    for (size_t i = 0; i < m_invokes.size(); ++i) {
        InvokeRec& rec = m_invokes[i];
        // A call due while its object is inactive is kept and made once the object is active
        // again. Whether the component itself is enabled isn't checked.
        if (rec.cancelled || rec.at > now || !rec.owner->m_object->m_activeInHierarchy) continue;
        // Owner and name are copied and the entry is rescheduled before the call, since the method
        // may add calls and move the list, leaving rec dangling.
        Component* owner = rec.owner;
        const std::string method = rec.method;
        // The next time counts from the planned one, so lateness doesn't add up: due at 1.0 with a
        // repeat of 0.5 and run at 1.2, it is next due at 1.5.
        if (rec.repeat > 0)
            rec.at += rec.repeat;
        else
            rec.cancelled = true;
        const MethodInfo* m = owner->type().FindMethod(method);
        if (!m) {
            LogWarning("Trying to Invoke method: {}.{} couldn't be called.", owner->type().name,
                       method);
            // Cancelling stops a repeating call from giving the same warning each time.
            m_invokes[i].cancelled = true;
            continue;
        }
        m->call(*owner, {});
    }
    std::erase_if(m_invokes, [](const InvokeRec& r) { return r.cancelled; });
}

}  // namespace jl
