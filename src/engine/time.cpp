/*
 * Implements the static Time, Random and Application calls. Time and Random read the current
 * engine's Clock and RandomSource, or a fallback when no engine exists, while the Application
 * settings are variables shared by the whole process. A frame starts with BeginFrame; between
 * BeginStep and EndSteps the time queries answer with the fixed-step timeline instead of the
 * frame's.
 */
#include <algorithm>
#include <string>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/desktop.h"
#include "platform/log.h"
#include "platform/time.h"

namespace jl {
namespace {

int g_targetFrameRate = -1;
int g_quality = 2;
bool g_focused = true;
bool g_quit = false;
std::string g_lastUrl;

}  // namespace

Clock& Clock::Current() {
    static Clock none;  // stays at time 0: nothing advances it
    return Engine::HasCurrent() ? Engine::Current().clock() : none;
}

void Clock::BeginFrame(float unscaledDt) {
    m_unscaledDelta = unscaledDt;
    m_unscaledTime += unscaledDt;
    // The cap comes before the scale: a frame of 0.5 s with a cap of 0.1 and a scale of 2 advances
    // m_time by 0.2, while the unscaled time gets the full 0.5.
    m_delta = std::min(unscaledDt, m_maxDelta) * m_timeScale;
    m_time += m_delta;
    ++m_frame;
}

// The step time moves on before the step's work runs, so that work sees the time at the step's
// end. Several steps may follow each other before one EndSteps.
void Clock::BeginStep() {
    m_inStep = true;
    ++m_steps;
    m_stepTime += m_fixedDelta;
}

void Clock::EndSteps() { m_inStep = false; }
void Clock::SetFocused(bool focused) { g_focused = focused; }
void Clock::ResetQuit() { g_quit = false; }

RandomSource& RandomSource::Current() {
    static RandomSource none;
    return Engine::HasCurrent() ? Engine::Current().random() : none;
}

namespace {
const Clock& C() { return Clock::Current(); }
}  // namespace

// Code called from a fixed step reads the step's time here, and the same code called from a frame
// update reads the frame's.
float Time::time() { return static_cast<float>(C().m_inStep ? C().m_stepTime : C().m_time); }
double Time::timeAsDouble() { return C().m_inStep ? C().m_stepTime : C().m_time; }
float Time::deltaTime() { return C().m_inStep ? C().m_fixedDelta : C().m_delta; }
float Time::fixedDeltaTime() { return C().m_fixedDelta; }
// The floor keeps the step above zero; NaN fails the comparison and gets the floor too.
void Time::SetFixedDeltaTime(float s) { Clock::Current().m_fixedDelta = s > 0.0001f ? s : 0.0001f; }
float Time::unscaledDeltaTime() { return C().m_unscaledDelta; }
float Time::unscaledTime() { return static_cast<float>(C().m_unscaledTime); }
float Time::timeScale() { return C().m_timeScale; }
// A negative scale becomes 0, which halts the scaled time while the unscaled time goes on.
void Time::SetTimeScale(float s) { Clock::Current().m_timeScale = s < 0 ? 0 : s; }
int Time::frameCount() { return C().m_frame; }
bool Time::inFixedTimeStep() { return C().m_inStep; }
float Time::maximumDeltaTime() { return C().m_maxDelta; }
void Time::SetMaximumDeltaTime(float s) { Clock::Current().m_maxDelta = s; }

void Random::InitState(uint64_t seed) { RandomSource::Current().Seed(seed); }
uint64_t Random::seed() { return RandomSource::Current().seed(); }

float Random::value() {
    // 24 random bits give every float step of 0…1, both ends included.
    return static_cast<float>(RandomSource::Current().Next() >> 40) /
           static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * value(); }

// hi is excluded: Range(0, 3) gives 0, 1 or 2. An empty range returns lo without drawing, so the
// random sequence doesn't move.
int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The width is taken in 64 bits because hi - lo can exceed an int, as with the full int range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(RandomSource::Current().Next() % span));
}

int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
int Application::qualityLevel() { return g_quality; }
void Application::SetQualityLevel(int level) { g_quality = level < 0 ? 0 : (level > 3 ? 3 : level); }
bool Application::isFocused() { return g_focused; }
void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
std::string Application::identifier() { return "com.korastudio.jalan"; }
std::string Application::productName() { return "Jalan"; }
std::string Application::version() { return JALAN_VERSION; }

std::string Application::persistentDataPath() {
    // Without a data folder the path falls back to the working directory.
    const std::string folder = Desktop().DataFolder();
    return folder.empty() ? "./" : folder;
}

void Application::OpenURL(const std::string& url) {
    LogInfo("opening {}", url);
    g_lastUrl = url;
    Desktop().OpenURL(url);
}

const std::string& Application::lastOpenedURL() { return g_lastUrl; }

}  // namespace jl
