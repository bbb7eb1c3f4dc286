// Lamps, indicators, hazard lights, strobe, wipers and doors of the player's vehicle.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "drive_test_util.h"
#include "platform/scenes.h"
#include "scene/vehicle_holders.h"
#include "world/strobe.h"

using namespace drive_test;

namespace {

const jl::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
const jl::Color kOff{0.5f, 0.6f, 0.7f, 0.8f};  // the left indicator icon's authored colour

// A lamp surface's state by its material: "M" off, "K" yellow, "P" white, "R" red, "S"/"s"
// strobe on/off.
std::string Code(const GameManager& gm, const jl::Renderer* r) {
    // Compares material pointers, not looks: a copy of one of these materials reads "?". The first
    // match wins.
    const jl::Material* m = r->sharedMaterial();
    if (m == gm.LampuMati) return "M";
    if (m == gm.LampuKuning) return "K";
    if (m == gm.LampuPutih) return "P";
    if (m == gm.LampuMerah) return "R";
    if (m == gm.LampuStroboOn) return "S";
    if (m == gm.LampuStroboOff) return "s";
    return "?";
}

// Front-left, rear-left, front-right, rear-right indicator surfaces.
std::string Indicators(const GameManager& gm) {
    // The left pair comes first, so characters 0-1 are the left side and 2-3 the right; the blink
    // test below cuts the string that way.
    return Code(gm, gm.LampuRetingKiri) + Code(gm, gm.LampuRetingKiriG) +
           Code(gm, gm.LampuRetingKanan) + Code(gm, gm.LampuRetingKananG);
}

// Left, right and hazard states, then "*" while the Reting object is active: "L--*" is the left
// indicator alone, "----" is everything off.
std::string Flags(const GameManager& gm) {
    return std::string(gm.isKiri ? "L" : "-") + (gm.isKanan ? "R" : "-") +
           (gm.isHazard ? "H" : "-") + (gm.Reting->activeSelf() ? "*" : "-");
}

// Runs no frame between presses, so a whole sequence falls into one frame. Letters other than L, R
// and H are ignored.
void Press(GameManager& gm, const std::string& ops) {
    for (char op : ops) {
        if (op == 'L') gm.TombolLampuKiri();
        if (op == 'R') gm.TombolLampuKanan();
        if (op == 'H') gm.TombolLampuHazard();
    }
}

class Lamps : public DriveScene {
protected:
    void SetUp() override { Start(); }
    // Hides the free function of the same name inside the fixture, hence the "::" here and
    // wherever another manager is read. This one reads through the fixture's gm.
    std::string Code(const jl::Renderer* r) const { return ::Code(*gm, r); }
    jl::Color LeftIcon() const { return gm->IndRetingKiri->color; }
    jl::Color RightIcon() const { return gm->IndRetingKanan->color; }
};

}  // namespace

TEST(LampSequences, IndicatorAndHazardSequences) {
    struct Case {
        const char* presses;
        const char* surfaces;  // after the presses
        const char* flags;
    };
    // The three modes exclude each other and the last press decides. "LH" lights both sides but
    // clears the left flag; a second H in "LHH" leaves all dark instead of bringing the left
    // indicator back.
    const Case cases[] = {
        {"L", "KKMM", "L--*"},  {"LL", "MMMM", "----"},  {"R", "MMKK", "-R-*"},
        {"RR", "MMMM", "----"}, {"LR", "MMKK", "-R-*"},  {"RL", "KKMM", "L--*"},
        {"LH", "KKKK", "--H*"}, {"HL", "KKMM", "L--*"},  {"HR", "MMKK", "-R-*"},
        {"HH", "MMMM", "----"}, {"H", "KKKK", "--H*"},   {"LHH", "MMMM", "----"},
        {"RH", "KKKK", "--H*"}, {"LRR", "MMMM", "----"},
    };
    for (const Case& c : cases) {
        // A fresh drive per case, so that no flag or blinking routine carries over from the one
        // before.
        Drive d;
        GameManager* gm = d.Start();
        Press(*gm, c.presses);
        // Read without running a frame: the surfaces and flags must be right from the press
        // itself, not from the first blink.
        EXPECT_EQ(Indicators(*gm), c.surfaces) << c.presses;
        EXPECT_EQ(Flags(*gm), c.flags) << c.presses;
    }
}

TEST_F(Lamps, LeftThenRightLeavesOnlyTheRightIconBlinking) {
    gm->TombolLampuKiri();
    EXPECT_EQ(LeftIcon(), kYellow);
    run.StepSeconds(0.1f);
    gm->TombolLampuKanan();
    EXPECT_FALSE(gm->isKiri);
    EXPECT_EQ(RightIcon(), kYellow);
    // 0.1 s + 0.4 s is 0.5 s since the left press, which is past the end of its 0.4 s period.
    run.StepSeconds(0.4f);  // the left routine notices at the start of its next period
    EXPECT_EQ(LeftIcon(), kOff);
    for (int i = 0; i < 10; ++i) {  // stays off while the right one keeps blinking
        run.StepSeconds(0.1f);
        EXPECT_EQ(LeftIcon(), kOff);
    }
    EXPECT_TRUE(gm->isKanan);
}

TEST_F(Lamps, HazardBlinksBothIconsWithPeriodPointFour) {
    gm->StopAllCoroutines();  // the start fade: only the blinking is left to count
    gm->TombolLampuHazard();
    // 1/50 s frames: the half periods of 0.2 s end in frames 10, 20, …
    std::string pattern;
    for (int i = 0; i < 40; ++i) {
        // Sampled before the step, so the first character is the state right after the press. Ten
        // frames of 0.02 s make one half period, and 40 frames make two full periods.
        pattern += LeftIcon() == kYellow ? 'Y' : '.';
        EXPECT_EQ(LeftIcon(), RightIcon()) << i;
        run.Step(1);
    }
    EXPECT_EQ(pattern, std::string(10, 'Y') + std::string(10, '.') + std::string(10, 'Y') +
                           std::string(10, '.'));
    gm->TombolLampuHazard();
    // One whole period, enough for the routine to reach its next check of the flag, put the icons
    // back and end.
    run.StepSeconds(0.4f);
    EXPECT_EQ(LeftIcon(), kOff);
    EXPECT_EQ(RightIcon(), kOff);
    // Dark icons alone would not show that the routine ended; one left running could blink again
    // on a later press.
    EXPECT_EQ(gm->RunningCoroutines(), 0);
}

TEST_F(Lamps, HazardThenLeftKeepsOnlyTheLeftIconBlinking) {
    gm->TombolLampuHazard();
    gm->TombolLampuKiri();
    // Longer than one 0.4 s period, so the hazard routine has had time to end before the right
    // icon is required to stay dark.
    run.StepSeconds(0.45f);
    int leftYellow = 0;
    for (int i = 0; i < 40; ++i) {
        run.Step(1);
        EXPECT_EQ(RightIcon(), kOff) << i;
        leftYellow += LeftIcon() == kYellow;
    }
    // 40 frames span two whole periods, so 2 x 10 of them are yellow in whatever phase the count
    // begins.
    EXPECT_EQ(leftYellow, 20);
}

// The indicator lamps on the car blink with their HUD icons: lit exactly while the icon is
// yellow, dark in the other half period; the other side stays dark. Switched off, they go dark
// and stay so.
TEST(LampSequences, IndicatorLampsOnTheCarBlinkInStepWithTheirIcons) {
    struct Case {
        const char* presses;
        bool left, right;  // the sides that blink
    };
    // Includes switches from one mode to another and "LLL", which goes on, off and on within one
    // frame and must still end in one regular blink.
    for (const Case c : {Case{"L", true, false}, Case{"R", false, true}, Case{"H", true, true},
                         Case{"LH", true, true}, Case{"HL", true, false}, Case{"LLL", true, false},
                         Case{"LR", false, true}}) {
        Drive d;
        GameManager* gm = d.Start();
        gm->StopAllCoroutines();  // the start fade: only the blinking is left
        Press(*gm, c.presses);
        d.run.Step(25);  // past a routine of an indicator switched over, which ends at 0.4 s
        // Both strings gain two characters per frame, left then right, so they can be compared as
        // a whole.
        std::string icons, lamps;
        for (int i = 0; i < 40; ++i) {
            const bool leftLit = gm->IndRetingKiri->color == kYellow;
            const bool rightLit = gm->IndRetingKanan->color == kYellow;
            icons += std::string(leftLit ? "Y" : ".") + (rightLit ? "Y" : ".");
            const std::string now = Indicators(*gm);  // front and rear surfaces of each side
            for (int side = 0; side < 2; ++side) {
                const std::string two = now.substr(side * 2, 2);
                // Front and rear lamps of a side must change in the same frame; a mix such as "KM"
                // fails.
                EXPECT_TRUE(two == "KK" || two == "MM") << c.presses << " frame " << i << ": " << now;
                lamps += two == "KK" ? "Y" : ".";
            }
            d.run.Step(1);
        }
        // Without this the lamps could blink at the right rate but out of phase with the icons.
        EXPECT_EQ(lamps, icons) << c.presses;
        for (int side = 0; side < 2; ++side) {
            const bool blinks = side == 0 ? c.left : c.right;
            int lit = 0;
            // Starting at the side's index and stepping by two picks out that side: even positions
            // are left, odd ones right.
            for (size_t i = side; i < lamps.size(); i += 2) lit += lamps[i] == 'Y';
            EXPECT_EQ(lit, blinks ? 20 : 0) << c.presses << (side == 0 ? " left" : " right");
        }
        const std::string presses = c.presses;
        // The last letter names the mode that is on, "H" for "LH" and "L" for "HL", so pressing it
        // again switches off rather than over.
        Press(*gm, presses.substr(presses.size() - 1));  // the one that is on, again: off
        // 30 frames are 0.6 s, longer than a blink period, so a routine still running would show
        // by relighting a lamp.
        for (int i = 0; i < 30; ++i) {
            d.run.Step(1);
            EXPECT_EQ(Indicators(*gm), "MMMM") << c.presses << " switched off, frame " << i;
        }
    }
}

TEST_F(Lamps, HeadlightsBrakeAndReverse) {
    gm->TombolLampuUtama();
    EXPECT_TRUE(GameManager::LampuOn);
    EXPECT_EQ(Code(gm->LampuDepan) + Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "PRR");
    EXPECT_TRUE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_EQ(gm->IndLampu->color, jl::Color(1, 1, 1, 1));
    // A brake press and release with the headlights on: the tail lights must stay red, since the
    // headlights still need them.
    gm->TombolLampuRem();
    gm->TombolLampuRemMati();
    EXPECT_EQ(Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "RR");
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf());
    gm->TombolLampuJauh();
    EXPECT_TRUE(gm->LampuJauh->activeSelf());
    gm->TombolLampuJauhMati();
    EXPECT_FALSE(gm->LampuJauh->activeSelf());
    EXPECT_EQ(Code(gm->LampuDepan), "P");  // the headlights are still on

    gm->TombolLampuUtama();
    EXPECT_FALSE(GameManager::LampuOn);
    EXPECT_EQ(Code(gm->LampuDepan) + Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "MMM");
    EXPECT_FALSE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_EQ(gm->IndLampu->color, kOff);
    // The same brake with the headlights off: now the release has to darken the tail lights again.
    gm->TombolLampuRem();
    EXPECT_EQ(Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "RR");
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf());
    gm->TombolLampuRemMati();
    EXPECT_EQ(Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "MM");
    EXPECT_FALSE(gm->LampuNyalaBelakang->activeSelf());
    gm->TombolLampuMundur();
    // Reversing turns one of the two rear surfaces white and leaves the other as it was.
    EXPECT_EQ(Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "PM");
    gm->TombolLampuMundurMati();
    EXPECT_EQ(Code(gm->LampuBelakang) + Code(gm->LampuBelakangG), "MM");
    // A high beam switched on and off while the headlights are off must not leave the front lamps
    // lit.
    gm->TombolLampuJauh();
    gm->TombolLampuJauhMati();
    EXPECT_EQ(Code(gm->LampuDepan), "M");
    EXPECT_EQ(gm->IndLampuJauh->color, kOff);
}

TEST_F(Lamps, HeadlightStateCarriesIntoTheNextScene) {
    gm->TombolLampuUtama();
    gm->KembaliKemenu();
    // Gives the change to the menu time to finish before the active scene is checked.
    run.StepSeconds(1);
    ASSERT_EQ(jl::SceneManager::activeSceneName(), "Menu");
    EXPECT_TRUE(GameManager::LampuOn);  // class-level: kept across the scene change
    GameManager* next = d.Start();
    EXPECT_FALSE(next->isShowing);
    // The release picks red or dark by the headlight state, so "R" below shows that the new
    // scene's lamps follow the value kept from the last one.
    next->TombolLampuRemMati();  // brake released: the tail lights stay as the headlights say
    EXPECT_EQ(::Code(*next, next->LampuBelakang), "R");
}

TEST_F(Lamps, StrobeToggles) {
    gm->TombolLampuStrobo();
    // Read with no frame in between, so this checks the materials the button itself sets, before a
    // sequence can replace them.
    EXPECT_EQ(Code(gm->StroboLamp) + Code(gm->StroboList), "SS");
    gm->TombolLampuStrobo();
    EXPECT_EQ(Code(gm->StroboLamp) + Code(gm->StroboList), "ss");
}

// Every player car flashes its strobe lamps: switched on, both surfaces play the strobe sheet
// with the pass colours (green, red, blue, yellow, cyan, magenta) and a moving tile; switched off
// they show the unlit material and stop.
TEST(CarStrobe, TheStrobeSequencePlaysOnTheCarsLamps) {
    const jl::Color kPasses[] = {{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1},
                                 {1, 0.9215686f, 0.0156863f, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    for (int car = 0; car < 6; ++car) {
        // A new drive for each of the six vehicles, since the strobe surfaces and their components
        // belong to the vehicle.
        Drive d;
        GameManager* gm = d.Start("vehicles/Vehicle" + std::to_string(car));
        ASSERT_TRUE(gm->StroboLamp && gm->StroboList) << car;
        d.run.Step(2);
        // Taken after two frames, so a sequence that ran while switched off would already have
        // replaced the material.
        const jl::Material* unlit = gm->StroboLamp->sharedMaterial();
        EXPECT_EQ(unlit, gm->LampuStroboOff) << "off at the start, untouched by the sequence";
        gm->TombolLampuStrobo();
        jl::Renderer* const lamps[2] = {gm->StroboLamp, gm->StroboList};
        std::vector<jl::Color> colours[2];
        std::set<std::pair<float, float>> tiles[2];
        for (int frame = 0; frame < 200; ++frame) {  // 4 s at 1/50 s: past the first six passes
            d.run.Step(1);
            for (int i = 0; i < 2; ++i) {
                const jl::Material* m = lamps[i]->sharedMaterial();
                ASSERT_TRUE(m) << car;
                // The sequence gives the lamp a material of its own, so it is matched by shader
                // and emission map; comparing it with LampuStroboOn directly would fail.
                EXPECT_EQ(m->shader, gm->LampuStroboOn->shader) << "a copy of the lit material";
                EXPECT_EQ(m->GetTexture("_EmissionMap"),
                          gm->LampuStroboOn->GetTexture("_EmissionMap"));
                const jl::Color c = m->GetColor("_EmissionColor");
                // Records a colour when it differs from the last one, so a pass that holds its
                // colour for many frames counts once and the list becomes the order of the passes.
                if (colours[i].empty() || colours[i].back() != c) colours[i].push_back(c);
                const jl::Vec4 st = m->GetVector("_EmissionMapScaleOffset");
                // The z and w parts are the tile's offset on the sheet. A set keeps each distinct
                // offset once, however many frames show it.
                tiles[i].insert({st.z, st.w});
            }
        }
        for (int i = 0; i < 2; ++i) {
            // Stops the test before the loop below could index past the end of a short list.
            ASSERT_GE(colours[i].size(), 6u) << car;
            for (int pass = 0; pass < 6; ++pass)
                EXPECT_EQ(colours[i][pass], kPasses[pass]) << car << " pass " << pass;
            // 4 x 2 gives 8 offsets. Fewer would mean skipped tiles, more would mean offsets that
            // do not fall on the grid.
            EXPECT_EQ(tiles[i].size(), 8u) << "every tile of the 4 x 2 sheet shows";
        }
        gm->TombolLampuStrobo();
        // Leaves the sequence time to notice the switch, put the unlit material back and disable
        // itself.
        d.run.Step(2);
        for (jl::Renderer* lamp : {gm->StroboLamp, gm->StroboList}) {
            EXPECT_EQ(lamp->sharedMaterial(), gm->LampuStroboOff) << car;
            EXPECT_FALSE(lamp->GetComponent<StroboLamp>()->enabled()) << car;
        }
    }
}

TEST_F(Lamps, WipersRunAndStopWhereTheyAre) {
    gm->TombolWiper();
    EXPECT_TRUE(gm->animWiperKiri->enabled());
    EXPECT_TRUE(gm->animWiperKanan->enabled());
    EXPECT_TRUE(gm->SuaraWiper->activeSelf());
    // Long enough for the sweep to leave the rest pose, so that stopping partway can be told from
    // returning to it.
    run.StepSeconds(0.3f);
    const jl::Quat sweeping = gm->WiperKiri->transform().localRotation();
    EXPECT_GT(jl::Angle(sweeping, jl::kIdentity), 5);  // the wipe moved it
    gm->TombolWiper();
    EXPECT_FALSE(gm->animWiperKiri->enabled());
    EXPECT_FALSE(gm->SuaraWiper->activeSelf());
    run.StepSeconds(0.3f);
    // Switching off disables the animator without rewinding it: 0.3 s later the wiper must still
    // have the rotation it had at the second press.
    EXPECT_NEAR(jl::Angle(gm->WiperKiri->transform().localRotation(), sweeping), 0, 0.01f);
}

TEST(LampsBare, WiperButtonWithoutWipersOnlyFlipsItsState) {
    Drive d;
    GameManager* gm = d.Start("test/scene/bare");
    // This vehicle has no wiper animators, so the button has to cope with null pointers and still
    // flip its state.
    gm->TombolWiper();
    EXPECT_TRUE(gm->isWiper);
    EXPECT_EQ(gm->animWiperKiri, nullptr);
}

TEST(StandAloneWiper, RunsExactlyWhenItWasOff) {
    jl::HeadlessRunner run;
    // Both animators start disabled and the sound object inactive, so whatever runs after the
    // first message was started by it. The "#a" references are resolved by the objects' ids.
    Build(R"({ "name": "W", "components": [ { "type": "wiper", "Wiper1": "#a", "Wiper2": "#b",
               "Suara": "#s" } ] },
             { "id": "a", "name": "a", "components": [ { "type": "Animator", "enabled": false,
               "controller": "anim/wiper" } ] },
             { "id": "b", "name": "b", "components": [ { "type": "Animator", "enabled": false,
               "controller": "anim/wiper" } ] },
             { "id": "s", "name": "s", "active": false })");
    // Lets the scene start up before the first message reaches the component.
    run.Step(1);
    jl::GameObject* w = Named("W");
    // Calls the handler by name, so this string has to follow a renaming of the method.
    w->SendMessage("TombolWiper");
    EXPECT_TRUE(Find<jl::Animator>("a")->enabled());
    EXPECT_TRUE(Find<jl::Animator>("b")->enabled());
    EXPECT_TRUE(Named("s")->activeSelf());
    w->SendMessage("TombolWiper");
    EXPECT_FALSE(Find<jl::Animator>("a")->enabled());
    EXPECT_FALSE(Named("s")->activeSelf());
}

namespace {

class Doors : public DriveScene {
protected:
    void SetUp() override {
        Start();
        // Taken before any door command, so these are the closed poses; the expected targets are
        // computed from them and not from the moving doors.
        authored = {{"Kiri", gm->PintuKiri->localRotation()},
                    {"Double1", gm->PintuDouble1->localRotation()},
                    {"Double2", gm->PintuDouble2->localRotation()},
                    {"Kanan", gm->PintuKanan->localRotation()},
                    {"Atas", gm->PintuAtas->localRotation()},
                    {"Bawah", gm->PintuBawah->localRotation()}};
    }
    jl::Quat Open(const char* door, float degrees, jl::Vec3 axis) {
        // Multiplied on the right, so the turn is about the door's own axis in its authored pose,
        // not the parent's.
        return authored[door] * jl::AngleAxis(degrees, axis);
    }
    std::map<std::string, jl::Quat> authored;
};

float Off(jl::Quat a, jl::Quat b) {
    return jl::Angle(a, b);
}

}  // namespace

TEST_F(Doors, EachGroupTurnsItsTargetsByItsOpeningAngles) {
    gm->BukaPintuKiri();
    gm->BukaPintuKanan();
    gm->BukaPintuAtas();
    gm->BukaPintuBawah();
    // The presses only leave commands; the door step of the next frame turns the targets and
    // clears the state flags, so they cannot be checked sooner.
    run.Step(1);
    // One left command moves three parts by different angles: the left door by 75 degrees and the
    // double door's halves by -75 and 165.
    EXPECT_LT(Off(gm->Rotasi_Pintu_Kiri, Open("Kiri", 75, jl::kUp)), 0.01f);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Double1, Open("Double1", -75, jl::kUp)), 0.01f);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Double2, Open("Double2", 165, jl::kUp)), 0.01f);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Kanan, Open("Kanan", -75, jl::kUp)), 0.01f);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Atas, Open("Atas", -75, jl::kLeft)), 0.01f);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Bawah, Open("Bawah", 60, jl::kLeft)), 0.01f);
    // False means the open pose is now the target; the flags are true again once a door is told to
    // close.
    EXPECT_FALSE(gm->kiri || gm->kanan || gm->atas || gm->bawah);
    // 200 frames. Near the target a frame covers about 4 % of the rest, and 0.96 to the power of
    // 200 is about 0.0003.
    run.StepSeconds(4);  // eased all the way
    EXPECT_LT(Off(gm->PintuDouble2->localRotation(), gm->Rotasi_Pintu_Double2), 0.05f);
    EXPECT_LT(Off(gm->PintuBawah->localRotation(), gm->Rotasi_Pintu_Bawah), 0.05f);
}

TEST_F(Doors, HingesEaseTowardsTheTargetSlowerEachFrame) {
    gm->BukaPintuKiri();
    jl::Quat previous = gm->PintuKiri->localRotation();
    float lastStep = 1e9f;
    for (int i = 0; i < 30; ++i) {
        // The share per frame is speed 2 times 0.02 s, or 4 % of what is left. It is worked out
        // before the step, from the pose the step will start from.
        const jl::Quat expected = jl::Lerp(previous, gm->Rotasi_Pintu_Kiri, 2 * 0.02f);
        run.Step(1);
        const jl::Quat now = gm->PintuKiri->localRotation();
        // In frame 0 the target is turned during the step itself, so the expectation above still
        // used the old one and is skipped.
        if (i > 0) {
            EXPECT_LT(Off(now, expected), 0.01f) << "frame " << i;
        }
        const float step = Off(now, previous);
        // Steps are compared from frame 2 on, because frame 0 may have moved the door towards its
        // old target and is no measure for frame 1.
        if (i > 1) {
            EXPECT_LT(step, lastStep) << "frame " << i;
        }
        lastStep = step;
        previous = now;
    }
}

TEST_F(Doors, PressedAgainTheTargetsReturnToTheAuthoredPose) {
    gm->BukaPintuKiri();
    // Five frames cover only part of the way, so the second press meets a moving door.
    run.Step(5);  // still opening
    const jl::Quat partway = gm->PintuKiri->localRotation();
    gm->BukaPintuKiri();
    run.Step(1);
    EXPECT_TRUE(gm->kiri);
    // The target must be the authored pose exactly. Turning back by 75 degrees from the partway
    // pose would overshoot it.
    EXPECT_LT(Off(gm->Rotasi_Pintu_Kiri, authored["Kiri"]), 0.01f);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Double2, authored["Double2"]), 0.01f);
    // Turning back from where it was.
    EXPECT_LT(Off(gm->PintuKiri->localRotation(), authored["Kiri"]),
              Off(partway, authored["Kiri"]));
    run.StepSeconds(4);
    EXPECT_LT(Off(gm->PintuKiri->localRotation(), authored["Kiri"]), 0.05f);
}

TEST_F(Doors, TurnsAreAppliedOncePerCommand) {
    gm->BukaPintuKanan();
    // Twenty frames after one press the target is still at -75 degrees; a command that was not
    // cleared would turn it further or flip it back.
    run.Step(20);
    EXPECT_LT(Off(gm->Rotasi_Pintu_Kanan, Open("Kanan", -75, jl::kUp)), 0.01f);
}

TEST(DoorsBare, VehicleWithoutDoorsOnlyFlipsTheCommands) {
    Drive d;
    GameManager* gm = d.Start("test/scene/bare");
    gm->BukaPintuKiri();
    d.run.Step(3);
    // The door step is what clears the command and flips the state. With no doors neither happens,
    // so both flags still read true after three frames.
    EXPECT_TRUE(gm->rotateKiri);
    EXPECT_TRUE(gm->kiri);  // no door step ran
    EXPECT_EQ(gm->PintuKiri, nullptr);
}
