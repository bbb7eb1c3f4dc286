#include "world/exhaust_puffs.h"

#include "platform/time.h"
#include "pooling/object_pool.h"

void ExhaustPuffs::Start() {
    if (!KORA::RecyclerManager::HasPool(poolLabel)) SetEnabled(false);
}

void ExhaustPuffs::Update() {
    if (interval <= 0) return;
    m_wait -= jl::Time::deltaTime();
    if (m_wait > 0) return;
    m_wait += interval;
    if (m_wait < 0) m_wait = interval;  // after a long pause, one puff rather than a burst
    KORA::RecyclerManager::Spawn(poolLabel, transform().position(), transform().rotation());
}

void ExhaustPuffs::Reflect(jl::TypeBuilder<ExhaustPuffs>& b) {
    b.Field("poolLabel", &ExhaustPuffs::poolLabel).Field("interval", &ExhaustPuffs::interval);
}
JL_REGISTER(ExhaustPuffs)
