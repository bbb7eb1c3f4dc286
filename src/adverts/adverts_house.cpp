// The house advert: the game's own full-screen advert on the desktop, built from the user
// interface's components over everything else. Game time stands still while it shows, as the
// game would be paused behind a phone's advert; the countdown runs on unscaled time.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "adverts/adverts_internal.h"
#include "platform/adverts.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace jl {
namespace {

constexpr float kVideoSeconds = 5;         // watched to the end earns the reward
constexpr float kInterstitialSeconds = 3;  // then it goes by itself

class HouseAdvertScreen : public Component {
    JL_COMPONENT(HouseAdvertScreen, Component)
    bool rewardedVideo = false;
    float secondsLeft = 0;
    Text* countdown = nullptr;

    void Close();

    float previousTimeScale = 1;  // given back when it closes

protected:
    void Update() override;
};

// The one screen showing. ShowHouse refuses to open another while this is set.
Weak<HouseAdvertScreen> g_screen;

std::string CountdownText(const HouseAdvertScreen& s) {
    // Rounds up, so 4.2 seconds left reads 5 and the last second reads 1 until the time is really
    // over.
    const int whole = static_cast<int>(std::ceil(s.secondsLeft));
    if (!s.rewardedVideo) return "Closes in " + std::to_string(whole);
    return s.secondsLeft > 0 ? "Reward in " + std::to_string(whole) : "Reward earned - close";
}

void HouseAdvertScreen::Update() {
    if (secondsLeft > 0) {
        // Clamping makes the end exactly 0: with 0.01 left and a frame of 0.016 the result is 0,
        // not -0.006. The tests below then hold in that one frame, and the outer test keeps the
        // reward from being posted again.
        secondsLeft = std::max(0.0f, secondsLeft - Time::unscaledDeltaTime());
        if (secondsLeft == 0 && rewardedVideo) {
            const std::string unit = adverts_internal::VideoUnit();
            adverts_internal::PostVideoEvent(Adverts::kRewarded, unit + ": reward 1");
            adverts_internal::PostVideoEvent(Adverts::kCompleted, unit);
        }
        // Returns at once, as the screen is destroyed by then. A rewarded video stays open at 0
        // until it is closed.
        if (secondsLeft == 0 && !rewardedVideo) return Close();
    }
    if (countdown) countdown->text = CountdownText(*this);
}

void HouseAdvertScreen::Close() {
    // A second call, such as another press before the object is gone, must not set the time scale
    // again or post kClosed twice.
    if (destroyed()) return;
    Time::SetTimeScale(previousTimeScale);
    // Closing a video early posts kClosed with no kRewarded before it, which is how handlers tell
    // the two cases apart.
    if (rewardedVideo)
        adverts_internal::PostVideoEvent(Adverts::kClosed, adverts_internal::VideoUnit());
    Destroy(&gameObject());
    g_screen = nullptr;
}

void HouseAdvertScreen::Reflect(TypeBuilder<HouseAdvertScreen>& b) {
    b.Field("rewardedVideo", &HouseAdvertScreen::rewardedVideo)
        .Field("secondsLeft", &HouseAdvertScreen::secondsLeft)
        .Field("countdown", &HouseAdvertScreen::countdown);
    // The close button's binding finds this method by the name given here, so the two strings must
    // match.
    b.Method("Close", &HouseAdvertScreen::Close);
}

RectTransform* Place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto* r = o.AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

Text* AddText(Transform& parent, const std::string& text, float size, Vec2 position) {
    GameObject* o = GameObject::Create("Text", &parent);
    // The box grows with the font: size 40 gives a height of 64.
    Place(*o, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {1100, size * 1.6f});
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    // Text must not take presses, or the X would catch those meant for the button beneath it.
    t->raycastTarget = false;
    return t;
}

}  // namespace
}  // namespace jl

JL_REGISTER(jl::HouseAdvertScreen)

namespace jl::adverts_internal {

void ShowHouse(bool rewardedVideo) {
    // Besides keeping two screens from stacking, this protects the saved time scale: a second
    // screen would read the 0 set by the first and give that back.
    if (!Engine::HasCurrent() || g_screen.get()) return;
    GameObject* root = GameObject::Create("HouseAdvert");
    root->SetActive(false);  // filled before its first callback
    // A scene load must not remove the screen, since game time would then stay at 0 with nothing
    // left to restore it.
    DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 10000;
    GameObject* backdrop = GameObject::Create("Backdrop", &root->transform());
    Place(*backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // A raycast target: it takes every press meant for the game under the advert.
    backdrop->AddComponent<Image>()->color = {0.05f, 0.12f, 0.2f, 0.97f};
    Transform& t = backdrop->transform();
    AddText(t, "JALAN", 96, {0, 160})->bold = true;
    AddText(t, "Buses, trucks and cars across the island. Drive it all.", 32, {0, 60});
    auto* screen = root->AddComponent<HouseAdvertScreen>();
    screen->rewardedVideo = rewardedVideo;
    screen->secondsLeft = rewardedVideo ? kVideoSeconds : kInterstitialSeconds;
    // Starts empty; Update fills it in.
    screen->countdown = AddText(t, "", 40, {0, -80});

    GameObject* close = GameObject::Create("Close", &t);
    Place(*close, {1, 1}, {1, 1}, {-70, -70}, {96, 96});
    close->AddComponent<Image>()->color = {0.9f, 0.9f, 0.9f, 1};
    Binding onClose;
    onClose.target = root;
    onClose.targetId = root->GetInstanceID();
    onClose.method = "Close";
    close->AddComponent<Button>()->onClick.push_back(onClose);
    AddText(close->transform(), "X", 56, {0, 0})->color = {0.1f, 0.1f, 0.1f, 1};

    // Must be read before the scale is set to 0, as Close and HideHouse restore this value.
    screen->previousTimeScale = Time::timeScale();
    Time::SetTimeScale(0);
    g_screen = screen;
    root->SetActive(true);
}

// Takes the screen down without posting anything: a change of mode during a video brings neither a
// reward nor kClosed. Game time is still given back.
void HideHouse() {
    if (HouseAdvertScreen* s = Engine::HasCurrent() ? g_screen.get() : nullptr) {
        Time::SetTimeScale(s->previousTimeScale);
        Destroy(&s->gameObject());
    }
    g_screen = nullptr;
}

}  // namespace jl::adverts_internal

namespace jl {

namespace {
HouseAdvertScreen* Showing() {
    return Engine::HasCurrent() ? g_screen.get() : nullptr;
}
}  // namespace

bool Adverts::isShowing() {
    return Showing() != nullptr;
}

// Gives 0 both when nothing shows and when a video has been watched to its end; isShowing tells
// them apart.
float Adverts::secondsLeft() {
    const HouseAdvertScreen* s = Showing();
    return s ? s->secondsLeft : 0;
}

// Takes the same path as the close button, so a video's kClosed is posted here too.
void Adverts::CloseShowing() {
    if (HouseAdvertScreen* s = Showing()) s->Close();
}

}  // namespace jl
