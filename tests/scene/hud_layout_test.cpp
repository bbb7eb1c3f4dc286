// The driving HUD on the screens players have: every control (buttons, the steering wheel, the
// pedals), the minimap, the gauge, the mirror and the music player lie on the screen and clear of
// each other, with every control that only sometimes shows (job buttons, the look controls and
// the mirror of the cab view, either control scheme, either pedal of the gear button) shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "drive_test_util.h"
#include "engine/screen.h"
#include "platform/ui.h"

using namespace drive_test;

namespace {

struct Piece {
    std::string name;
    jl::Rect rect;  // the piece with everything drawn below it (captions, labels)
    const jl::GameObject* object;
};

jl::Rect Union(const jl::Rect& a, const jl::Rect& b) {
    if (b.w <= 0 || b.h <= 0) return a;  // nothing drawn
    if (a.w <= 0 || a.h <= 0) return b;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

jl::Rect Extent(const jl::GameObject& o) {
    jl::Rect r{};
    if (const auto* rt = o.GetComponent<jl::RectTransform>()) r = rt->screenRect();
    for (int i = 0; i < o.transform().childCount(); ++i) {
        const jl::GameObject& child = o.transform().GetChild(i)->gameObject();
        if (child.activeInHierarchy()) r = Union(r, Extent(child));
    }
    return r;
}

bool Overlap(const jl::Rect& a, const jl::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Show(const jl::Rect& r) {
    char s[64];
    std::snprintf(s, sizeof s, "(%.0f, %.0f %.0fx%.0f)", r.x, r.y, r.w, r.h);
    return s;
}

// What a player touches or reads: anything that takes presses, and the displays by name.
bool IsPiece(const jl::GameObject& o) {
    static const char* const kDisplays[] = {"MinimapFrame", "ComboGauge", "MirrorFrame", "Media",
                                            "Uang", "MapFrame", "RacePanel"};
    for (const char* name : kDisplays)
        if (o.name() == name) return true;
    return o.GetComponent<jl::Button>() || o.GetComponent<jl::EventTrigger>() ||
           o.GetComponent<jl::Slider>();
}

std::vector<Piece> Pieces() {
    jl::Canvas::ForceUpdateCanvases();
    std::vector<Piece> out;
    for (jl::GameObject* o : jl::World::Current().objects()) {
        if (!o->activeInHierarchy() || !IsPiece(*o) || !o->GetComponent<jl::RectTransform>())
            continue;
        bool inside = false;  // a piece inside another (the music player's buttons) is its part
        for (const jl::Transform* p = o->transform().parent(); p && !inside; p = p->parent())
            inside = IsPiece(p->gameObject());
        if (!inside) out.push_back({o->name(), Extent(*o), o});
    }
    return out;
}

void Show(const char* name, bool on) {
    jl::GameObject* o = Named(name);
    ASSERT_TRUE(o) << name;
    o->SetActive(on);
}


// Checks every piece against every other on each screen, in both control schemes and both gear
// positions; `expected` must be among them.
void ExpectClearLayout(const std::vector<std::string>& expected) {
    struct Screen {
        int w, h;
    };
    std::set<std::string> seen;
    for (const Screen screen : {Screen{1280, 720}, Screen{1920, 1080}, Screen{800, 480},
                                Screen{720, 1280}, Screen{2400, 1080}}) {
        jl::ScreenInfo().width = screen.w;
        jl::ScreenInfo().height = screen.h;
        for (const bool wheel : {false, true}) {
            Show("KontrolTombol", !wheel);
            Show("KontrolSetir", wheel);
            for (const bool reverse : {false, true}) {
                Show("Maju", !reverse);
                Show("Mundur", reverse);
                const std::vector<Piece> pieces = Pieces();
                const std::string where = std::to_string(screen.w) + "x" +
                                          std::to_string(screen.h) + (wheel ? " wheel" : " buttons") +
                                          (reverse ? " R" : " D");
                for (const Piece& p : pieces) seen.insert(p.name);
                for (size_t i = 0; i < pieces.size(); ++i) {
                    const jl::Rect& r = pieces[i].rect;
                    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.w &&
                                r.y + r.h <= screen.h)
                        << where << ": " << pieces[i].name << " " << Show(r) << " is off the screen";
                    for (size_t j = i + 1; j < pieces.size(); ++j)
                        EXPECT_FALSE(Overlap(r, pieces[j].rect))
                            << where << ": " << pieces[i].name << " " << Show(r) << " overlaps "
                            << pieces[j].name << " " << Show(pieces[j].rect);
                }
            }
        }
    }
    jl::ScreenInfo().width = 1280;
    jl::ScreenInfo().height = 720;
    for (const std::string& name : expected) EXPECT_TRUE(seen.count(name)) << "no " << name;
}

// What the driving HUD of every driving scene has.
const std::vector<std::string> kDrivingHud = {
    "Kiri", "Kanan", "SetirImage", "Maju", "Mundur", "Rem", "RemTangan", "Gigi", "Parkir",
    "RetingKiri", "Hazard", "RetingKanan", "Lampu", "LampuJauh", "Strobo", "Wiper", "PintuKiri",
    "PintuKanan", "PintuAtas", "PintuBawah", "Uang", "Menu", "Hide", "TeleportVideo",
    "TeleportPay", "Youtube", "Instagram", "PauseButton", "CameraButton", "MirrorFrame", "LookLeft", "LookRight",
    "ComboGauge", "Media", "ButtonBukaPintu", "ButtonPickup", "ButtonPintuKapal", "ButtonKapal"};

}  // namespace

// The town: the minimap in its corner with everything else.
TEST(HudLayout, NothingOverlapsOnAnyScreenInTheTown) {
    jl::HeadlessRunner run(1.0f / 50);
    ResetGameState();
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(2);
    for (const char* name : {"ButtonBukaPintu", "ButtonPickup", "ButtonPintuKapal", "ButtonKapal",
                             "CameraLooks"})
        Show(name, true);
    std::vector<std::string> expected = kDrivingHud;
    expected.push_back("MinimapFrame");
    ExpectClearLayout(expected);
}

// A race track: the course map, the race panel and its restart button with the driving HUD.
TEST(HudLayout, NothingOverlapsOnAnyScreenOnATrack) {
    jl::HeadlessRunner run(1.0f / 50);
    ResetGameState();
    jl::Prefs::SetString("GameType", "SinglePlayer");
    ASSERT_TRUE(run.LoadScene("Track1"));
    run.Step(2);
    Show("CameraLooks", true);  // a track has no job zones: the job buttons never show there
    std::vector<std::string> expected = kDrivingHud;
    std::erase_if(expected, [](const std::string& n) { return n.rfind("Button", 0) == 0; });
    for (const char* name : {"MapFrame", "RacePanel", "Restart"}) expected.push_back(name);
    ExpectClearLayout(expected);
}
