// The physics world's contact reports (trigger enter, stay and exit, collisions) and the rules
// of which pairs may touch at all (layers, ignored pairs).
#include <algorithm>

#include "bullet/physics_world.h"
#include "platform/log.h"

namespace jl {
namespace {

// Trigger volumes touch when their shapes overlap; solid colliders stay "in collision" while their
// contact points last (up to Bullet's breaking distance), so a resting body does not flicker.
constexpr btScalar kTriggerTouch = 0.001f;

}  // namespace

bool PhysicsWorld::Contact::operator<(const Contact& o) const {
    if (trigger != o.trigger) return trigger;  // triggers first
    if (receiverId != o.receiverId) return receiverId < o.receiverId;
    return otherId < o.otherId;
}

bool PhysicsWorld::Contact::operator==(const Contact& o) const {
    return trigger == o.trigger && receiverId == o.receiverId && otherId == o.otherId;
}

// --- contact reports ---

// The contact lists trade buffers by swapping, so each is given room for the most contacts the
// scene has had (and a quarter again): otherwise whichever buffer came round short would grow anew.
void PhysicsWorld::Room(std::vector<Contact>& list, size_t needed) {
    if (needed > m_contactRoom) m_contactRoom = needed + needed / 4;
    if (list.capacity() < m_contactRoom) list.reserve(m_contactRoom);
}

void PhysicsWorld::ContactsOf(const std::vector<Pair>& pairs, std::vector<Contact>& out) {
    out.clear();
    Room(out, 4 * pairs.size());  // each end of a pair, each also for its body's object
    auto add = [&out](Collider* c, Collider* other, bool trigger) {
        GameObject& o = c->gameObject();
        out.push_back({trigger, o.GetInstanceID(), other->GetInstanceID(), &o, other});
        if (c->impl() && c->impl()->body) {
            GameObject& owner = c->impl()->body->self->gameObject();
            if (&owner != &o)
                out.push_back(
                    {trigger, owner.GetInstanceID(), other->GetInstanceID(), &owner, other});
        }
    };
    for (const Pair& p : pairs) {
        add(p.a, p.b, p.trigger);
        add(p.b, p.a, p.trigger);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The lists are members, cleared and filled again at every step: no step allocates once they
// have grown to the scene's number of contacts.
void PhysicsWorld::ScanContacts() {
    std::vector<Pair>& pairs = m_pairs;
    pairs.clear();
    const int n = m_dispatcher->getNumManifolds();
    if (pairs.capacity() < static_cast<size_t>(n)) pairs.reserve(n + n / 2);
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const auto* r0 = static_cast<const ObjectRec*>(m->getBody0()->getUserPointer());
        const auto* r1 = static_cast<const ObjectRec*>(m->getBody1()->getUserPointer());
        if (!r0 || !r1) continue;
        const bool trigger = r0->isTrigger() || r1->isTrigger();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (trigger && pt.getDistance() > kTriggerTouch) continue;
            Collider* a = r0->ColliderAt(pt.m_index0);
            Collider* b = r1->ColliderAt(pt.m_index1);
            if (!a || !b || a == b) break;
            if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
            pairs.push_back({a, b, a->GetInstanceID(), b->GetInstanceID(), trigger});
            break;
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    });
    pairs.erase(
        std::unique(pairs.begin(), pairs.end(),
                    [](const Pair& x, const Pair& y) { return x.idA == y.idA && x.idB == y.idB; }),
        pairs.end());

    ContactsOf(m_pairs, m_scan.now);
    m_scan.stays.clear();
    m_scan.enters.clear();
    m_scan.exits.clear();
    Room(m_scan.stays, m_scan.now.size());
    Room(m_scan.enters, m_scan.now.size());
    Room(m_scan.exits, m_contacts.size());
    Room(m_contacts, m_scan.now.size());
    std::set_intersection(m_scan.now.begin(), m_scan.now.end(), m_contacts.begin(),
                          m_contacts.end(), std::back_inserter(m_scan.stays));
    std::set_difference(m_scan.now.begin(), m_scan.now.end(), m_contacts.begin(),
                        m_contacts.end(), std::back_inserter(m_scan.enters));
    std::set_difference(m_contacts.begin(), m_contacts.end(), m_scan.now.begin(),
                        m_scan.now.end(), std::back_inserter(m_scan.exits));
    m_contacts.swap(m_scan.now);
    ++m_delivering;
    Deliver(m_scan.stays, Report::Stay);
    Deliver(m_scan.enters, Report::Enter);
    Deliver(m_scan.exits, Report::Exit);
    --m_delivering;
    FlushExits();
}

void PhysicsWorld::ReportLost() {
    std::vector<Contact>& now = m_scan.lostNow;
    ContactsOf(m_pairs, now);
    std::vector<Contact>& kept = m_scan.kept;
    kept.clear();
    Room(kept, m_contacts.size());
    Room(m_pendingExits, m_pendingExits.size() + m_contacts.size());
    std::set_intersection(m_contacts.begin(), m_contacts.end(), now.begin(), now.end(),
                          std::back_inserter(kept));
    std::set_difference(m_contacts.begin(), m_contacts.end(), now.begin(), now.end(),
                        std::back_inserter(m_pendingExits));
    m_contacts.swap(kept);  // contacts new to the list are entered at the next step
    if (!m_delivering) FlushExits();
}

void PhysicsWorld::FlushExits() {
    while (!m_pendingExits.empty()) {
        std::vector<Contact>& list = m_scan.flushing;
        list.clear();
        list.swap(m_pendingExits);
        std::sort(list.begin(), list.end());
        ++m_delivering;
        Deliver(list, Report::Exit);
        --m_delivering;
    }
}

void PhysicsWorld::Deliver(const std::vector<Contact>& list, Report kind) {
    // Trigger reports first (the list is sorted that way), then collisions.
    for (const Contact& c : list) DeliverOne(c, kind);
}

void PhysicsWorld::DeliverOne(const Contact& c, Report kind) {
    if (!IsAliveObject(c.receiverId) || !IsAliveComponent(c.otherId)) return;
    if (kind != Report::Exit && !c.other->impl()) return;  // left since the scan
    GameObject& o = *c.receiver;
    if (!o.activeInHierarchy()) return;
    // The components the object has now: one added by a report waits for the next. None leaves
    // the list before the end of the frame.
    const size_t count = o.components().size();
    for (size_t i = 0; i < count; ++i) {
        Component* comp = o.components()[i].get();
        if (!comp->isActiveAndEnabled() || comp->destroyed()) continue;
        Collider& other = *c.other;
        if (c.trigger) {
            if (kind == Report::Enter) ComponentAccess::TriggerEnter(*comp, other);
            if (kind == Report::Stay) ComponentAccess::TriggerStay(*comp, other);
            if (kind == Report::Exit) ComponentAccess::TriggerExit(*comp, other);
        } else {
            if (kind == Report::Enter) ComponentAccess::CollisionEnter(*comp, other);
            if (kind == Report::Exit) ComponentAccess::CollisionExit(*comp, other);
        }
    }
}

// --- layers and ignored pairs ---

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (m_layerCollides[a] >> b) & 1u;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        LogWarning("Physics: layer numbers run from 0 to 31 (got {} and {})", a, b);
        return;
    }
    if (LayersCollide(a, b) == collide) return;
    if (collide) {
        m_layerCollides[a] |= 1u << b;
        m_layerCollides[b] |= 1u << a;
    } else {
        m_layerCollides[a] &= ~(1u << b);
        m_layerCollides[b] &= ~(1u << a);
    }
    // Every pair is judged again.
    for (auto& c : m_colliders) c->built = false;
    for (auto& b : m_bodies) b->reAdd = true;
    m_structureChanged = true;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    const std::pair<int, int> key = std::minmax(a.GetInstanceID(), b.GetInstanceID());
    if (ignore) {
        if (!m_ignored.insert(key).second) return;
        btCollisionObject* oa = a.impl() ? ObjectOf(*a.impl()) : nullptr;
        btCollisionObject* ob = b.impl() ? ObjectOf(*b.impl()) : nullptr;
        if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
            m_world->getPairCache()->removeOverlappingPair(
                oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), m_dispatcher.get());
        return;
    }
    if (!m_ignored.erase(key)) return;
    // Pairs are only found when bounds start to overlap: put the objects in again.
    for (Collider* c : {&a, &b}) {
        if (!c->impl()) continue;
        if (c->impl()->isSolidChild())
            c->impl()->body->reAdd = true;
        else
            c->impl()->built = false;
    }
    m_structureChanged = true;
}

bool PhysicsWorld::ShouldPair(const ObjectRec& a, const ObjectRec& b) const {
    Rigidbody::Impl* ba = a.owner();
    Rigidbody::Impl* bb = b.owner();
    if (ba == bb) return false;  // the same body, or two static colliders
    const bool ta = a.isTrigger();
    const bool tb = b.isTrigger();
    if (!ta && !tb) {
        const bool dynamicA = a.body && a.body->isDynamic();
        const bool dynamicB = b.body && b.body->isDynamic();
        if (!dynamicA && !dynamicB) return false;
    }
    const int la = a.body ? a.body->layer : a.collider->key.layer;
    const int lb = b.body ? b.body->layer : b.collider->key.layer;
    if (!LayersCollide(la, lb)) return false;
    if (m_ignored.empty()) return true;
    // Runs for every overlap of a moving proxy each step, so it must not allocate.
    const auto anyId = [](const ObjectRec& r, auto&& test) {
        if (r.collider && test(r.collider->self->GetInstanceID())) return true;
        if (r.body)
            for (const Collider::Impl* c : r.body->solids)
                if (test(c->self->GetInstanceID())) return true;
        return false;
    };
    return !anyId(a, [&](int x) {
        return anyId(b, [&](int y) { return m_ignored.count(std::minmax(x, y)) != 0; });
    });
}

}  // namespace jl
