// The advert plugin's core: readiness, the event thread and the handlers. The house advert's
// screen lives in adverts_house.cpp.
#include "platform/adverts.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "adverts/adverts_internal.h"
#include "platform/cmdline.h"
#include "platform/log.h"

namespace jl {
namespace {

using Event = std::pair<std::string, std::string>;

// Delivers events in order on its own thread, as a real advert SDK calls back from its own.
class EventThread {
public:
    // Loop leaves only when the queue is empty, so events posted before the stop are still
    // delivered before the join returns. The thread is not joinable if nothing was ever posted.
    ~EventThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    // Starts the thread at the first event. The start, the push and the count share one lock, so
    // two callers can't start two threads and WaitIdle sees the count and the queue agree.
    void Post(std::string name, std::string msg) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
            m_queue.emplace_back(std::move(name), std::move(msg));
            ++m_posted;
        }
        m_wake.notify_all();
    }

    // Compares counts instead of testing for an empty queue, since an event leaves the queue
    // before its handlers run. After three posts the queue can be empty while m_delivered is still
    // 2. A handler must not call this: its own event counts only once it has returned.
    void WaitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_delivered == m_posted; });
    }

    // Ids start at 1 and rise, and the map is walked in id order, so handlers are called in the
    // order they were added.
    int Add(Adverts::Handler h) {
        std::lock_guard lock(m_handlersMutex);
        m_handlers.emplace(++m_nextId, std::move(h));
        return m_nextId;
    }

    // Once this returns the handler will not be called again; an unknown id is ignored. It can't
    // be called from inside a handler, because Deliver holds the same non-recursive mutex there.
    void Remove(int id) {
        std::lock_guard lock(m_handlersMutex);  // waits for a delivery in progress
        m_handlers.erase(id);
    }

private:
    void Loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping
            Event e = std::move(m_queue.front());
            m_queue.pop_front();
            // Handlers run without m_mutex, so they may post further events and other threads need
            // not wait for them to post.
            lock.unlock();
            Deliver(e);
            lock.lock();
            ++m_delivered;
            m_idle.notify_all();
        }
    }

    void Deliver(const Event& e) {
        std::lock_guard lock(m_handlersMutex);
        for (auto& [id, handler] : m_handlers) handler(e.first, e.second);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<Event> m_queue;
    // The difference is the number of events still queued or being delivered.
    uint64_t m_posted = 0, m_delivered = 0;
    bool m_stop = false;
    std::thread m_thread;

    std::mutex m_handlersMutex;
    std::map<int, Adverts::Handler> m_handlers;
    int m_nextId = 0;
};

struct PluginState {
    std::atomic<AdvertMode> mode{AdvertMode::House};
    std::atomic<bool> interstitialReady{false};
    std::atomic<bool> videoReady{false};
    // Guards the two unit strings; the flags above are atomic and need no lock.
    std::mutex unitMutex;
    std::string interstitialUnit, videoUnit;
    EventThread events;  // last: joined first, while the rest still exists
};

PluginState& State() {
    static PluginState s;
    return s;
}

// jalan --ads off|instant|house takes effect as the engine starts; the plugin needs no part in
// the frames, so no system is made.
const SystemRegistration g_modeOption(SystemSlot::Adverts,
                                      [](const EngineOptions&) -> std::unique_ptr<EngineSystem> {
    // Without the option the mode stays at its default, House.
    if (!CommandLine::options().ads.empty()) Adverts::SetMode(CommandLine::options().ads);
    return nullptr;
});

}  // namespace

namespace adverts_internal {

void PostVideoEvent(std::string_view name, const std::string& msg) {
    State().events.Post(std::string(name), msg);
}

// Returns a copy made under the lock, as another thread may load a new unit meanwhile.
std::string VideoUnit() {
    std::lock_guard lock(State().unitMutex);
    return State().videoUnit;
}

}  // namespace adverts_internal

void Adverts::LoadInterstitial(const std::string& unitId) {
    PluginState& s = State();
    {
        std::lock_guard lock(s.unitMutex);
        s.interstitialUnit = unitId;
    }
    // With adverts off nothing becomes ready and, unlike a rewarded video, no event reports it.
    s.interstitialReady = s.mode != AdvertMode::Off;
}

bool Adverts::IsInterstitialReady() {
    return State().interstitialReady;
}

void Adverts::ShowInterstitial() {
    PluginState& s = State();
    // Testing and clearing in one step means one load gives at most one show, even with two
    // callers at once.
    if (!s.interstitialReady.exchange(false)) return;
    // In Instant mode the advert is used up with nothing shown.
    if (s.mode == AdvertMode::House) adverts_internal::ShowHouse(false);
}

void Adverts::LoadRewardedVideo(const std::string& unitId) {
    PluginState& s = State();
    {
        std::lock_guard lock(s.unitMutex);
        s.videoUnit = unitId;
    }
    if (s.mode == AdvertMode::Off) {
        s.events.Post(std::string(kFailedToLoad), unitId + ": no advert (adverts are off)");
        return;
    }
    // Set before the event is posted, so a handler for kLoaded already finds the video ready.
    s.videoReady = true;
    s.events.Post(std::string(kLoaded), unitId);
}

bool Adverts::IsRewardedVideoReady() {
    return State().videoReady;
}

void Adverts::ShowRewardedVideo() {
    PluginState& s = State();
    if (!s.videoReady.exchange(false)) return;
    // Read once, so the events posted here name the same unit even if another is loaded meanwhile.
    const std::string unit = adverts_internal::VideoUnit();
    s.events.Post(std::string(kOpened), unit);
    // The screen posts the reward, completion and closing itself as they happen; Instant posts
    // them all below, in the same order.
    if (s.mode == AdvertMode::House) {
        adverts_internal::ShowHouse(true);
        return;
    }
    s.events.Post(std::string(kRewarded), unit + ": reward 1");
    s.events.Post(std::string(kCompleted), unit);
    s.events.Post(std::string(kClosed), unit);
}

int Adverts::AddRewardedVideoEventHandler(Handler handler) {
    return State().events.Add(std::move(handler));
}

void Adverts::RemoveRewardedVideoEventHandler(int id) {
    State().events.Remove(id);
}

void Adverts::SetMode(AdvertMode mode) {
    PluginState& s = State();
    s.mode = mode;
    // Loaded adverts belong to the old mode.
    s.interstitialReady = false;
    s.videoReady = false;
    adverts_internal::HideHouse();
}

// An unknown name changes nothing: the mode, the loaded adverts and a showing screen stay as they
// were.
bool Adverts::SetMode(std::string_view name) {
    if (name == "off") {
        SetMode(AdvertMode::Off);
    } else if (name == "instant") {
        SetMode(AdvertMode::Instant);
    } else if (name == "house") {
        SetMode(AdvertMode::House);
    } else {
        LogWarning("unknown advert mode '{}' (off, instant or house)", name);
        return false;
    }
    return true;
}

AdvertMode Adverts::mode() {
    return State().mode;
}

void Adverts::WaitIdle() {
    State().events.WaitIdle();
}

}  // namespace jl
