/*
 * Builds the settings dialog in code when it is first opened, and keeps it for later openings. Its
 * controls call this component's methods by name; a setter stores the value, applies it where
 * something must change at once, and ends in Refresh, which reads the values back into the
 * controls. Choosing a key or button takes two steps: Capture notes which binding waits, and
 * ReadCapture, run from Update, takes the press in a later frame. Open and Close also take and
 * release the keyboard as a pair.
 */
#include "options/settings_screen.h"

#include <cmath>

#include "input/car_input.h"
#include "options/apply.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui_build.h"
#include "settings/settings.h"

using namespace jl::ui_build;

namespace {

constexpr float kPanelW = 1060, kPanelH = 640;
constexpr float kTop = 146;       // where a page's rows begin, from the panel's top
constexpr float kRowH = 64;
constexpr float kLabelX = 48, kControlX = 430, kControlW = 420;
constexpr float kBindRowH = 37;   // the binding lists: two columns of twelve

// The order is the page number used throughout: Build fills pages 0 to 3 in this order, and Update
// tests for 1 and 3.
const char* const kTabNames[] = {"SOUND & SCREEN", "STEERING", "KEYBOARD", "CONTROLLER"};
const jl::Color kTabOn{0.96f, 0.58f, 0.1f, 1};
const jl::Color kOn{0.18f, 0.6f, 0.32f, 1};
const jl::Color kWaiting{0.75f, 0.45f, 0.1f, 1};
const jl::Color kTrack{0.2f, 0.24f, 0.3f, 1};

// Rounds to a whole number: 0.456 gives "46 %".
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }

// Works in whole tenths with the sign written apart, because the whole part of -0.4 is 0 and would
// lose its minus. -0.4 becomes -4 tenths and "-0.4"; -0.04 rounds to 0 and shows no minus.
std::string Degrees(float d) {
    const long tenths = std::lround(d * 10);
    return (tenths < 0 ? "-" : "") + std::to_string(std::labs(tenths) / 10) + "." +
           std::to_string(std::labs(tenths) % 10) + "\u00b0";
}

// The roll of the device in degrees, as tilt steering reads it (0: held level).
float RollNow() { return TiltSteering(jl::Input::acceleration()) * 90.0f; }

void SetOnOff(jl::Text* t, bool on) {
    if (!t) return;
    t->text = on ? "ON" : "OFF";
    // The text is the button's label, so the image to colour is on its parent.
    if (auto* bg = t->gameObject().transform().parent()->gameObject().GetComponent<jl::Image>())
        bg->color = on ? kOn : kButtonColor;
}

}  // namespace

// --- building ---------------------------------------------------------------------------------

jl::Transform& SettingsScreen::Page(int tab) { return m_pages[static_cast<size_t>(tab)]->transform(); }

// Builds one row: label, slider and an empty value text. The slider and the value text are
// returned together because Refresh sets both.
SettingsScreen::SliderRow SettingsScreen::AddSlider(jl::Transform& page, float y,
                                                    const std::string& label,
                                                    const std::string& method, float min,
                                                    float max) {
    AddText(*Box(page, label, kLabelX, y, kControlX - kLabelX, 44), label, 24,
            jl::TextAlign::MiddleLeft);
    // Set 12 lower than the label so that the middles line up: 12 + 20 / 2 = 22, half of the
    // label's height of 44.
    jl::GameObject* track = Box(page, method, kControlX, y + 12, kControlW, 20);
    AddImage(*track, kTrack, "ui/slider_track", true);
    jl::GameObject* fill = Fill(track->transform(), "Fill");
    AddImage(*fill, kTabOn, "ui/slider_track");
    jl::GameObject* handle = Fill(track->transform(), "Handle");
    auto* handleRect = handle->GetComponent<jl::RectTransform>();
    handleRect->sizeDelta = {36, 16};
    AddImage(*handle, jl::Color(1), "ui/circle");
    auto* s = track->AddComponent<jl::Slider>();
    s->minValue = min;
    s->maxValue = max;
    s->fillRect = fill->GetComponent<jl::RectTransform>();
    s->handleRect = handleRect;
    // The slider calls the method by name on this object, so the string must be one that Reflect
    // registers.
    jl::Binding b;
    b.target = &gameObject();
    b.targetId = gameObject().GetInstanceID();
    b.method = method;
    s->onValueChanged.push_back(std::move(b));
    jl::Text* value = AddText(*Box(page, label + "Value", kControlX + kControlW + 24, y, 140, 44),
                              "", 24, jl::TextAlign::MiddleLeft, kDimColor);
    return {s, value};
}

jl::Text* SettingsScreen::AddSwitch(jl::Transform& page, float y, const std::string& label,
                                    const std::string& method) {
    AddText(*Box(page, label, kLabelX, y, kControlX - kLabelX, 44), label, 24,
            jl::TextAlign::MiddleLeft);
    // "OFF" is only a start value; Refresh writes the real state before the screen is used.
    jl::GameObject* b = TextButton(page, gameObject(), method, "OFF", kControlX, y, 140, 48);
    // The label is the button's first child. SetOnOff relies on the same arrangement when it goes
    // from the text back to its parent.
    return b->transform().GetChild(0)->gameObject().GetComponent<jl::Text>();
}

void SettingsScreen::BuildBindings(jl::Transform& page, bool pad) {
    const auto actions = bindings::Actions();
    // Rounded up, so an odd number puts the extra action in the first column: 23 actions make 12
    // and 11. Without actions this is 0, but then the loop that divides by it does not run.
    const int perColumn = static_cast<int>((actions.size() + 1) / 2);
    for (size_t i = 0; i < actions.size(); ++i) {
        // With 12 to a column, action 13 lands in column 1, row 1.
        const int column = static_cast<int>(i) / perColumn, row = static_cast<int>(i) % perColumn;
        const float x = 40 + column * 500.0f, y = kTop - 10 + row * kBindRowH;
        AddText(*Box(page, std::string(actions[i].name), x, y, 300, kBindRowH - 4),
                std::string(actions[i].label), 20, jl::TextAlign::MiddleLeft);
        jl::GameObject* b = Box(page, std::string(actions[i].name) + "Binding", x + 300, y + 1,
                                170, kBindRowH - 6);
        AddImage(*b, kButtonColor, "hud/button", true);
        // The argument is the position in bindings::Actions(), which is also the position in
        // m_bindings, so Capture can use it as an index.
        AddButton(*b, gameObject(), pad ? "CapturePad" : "CaptureKey", static_cast<int>(i));
        jl::Text* t = AddText(*Fill(b->transform(), "Label"), "", 19, jl::TextAlign::MiddleCenter);
        // The function runs once for each of the two binding pages and fills one half of the
        // entry, so the entries must exist before it is called.
        if (pad) {
            m_bindings[i].pad = t;
        } else {
            m_bindings[i].key = t;
        }
    }
    TextButton(page, gameObject(), "ResetBindings", "RESET TO DEFAULTS", kPanelW - 300,
               kPanelH - 62, 270, 48);
}

// Runs once, from Open. The order matters: the pages come before the rows placed on them, the
// m_bindings entries before BuildBindings, and all texts before the first full Refresh.
void SettingsScreen::Build() {
    m_built = true;
    m_root = Fill(transform(), "Screen");
    const Dialog d = BuildDialog(*m_root, kPanelW, kPanelH, "SETTINGS", "Close");
    // The dialog's close button calls Close on the screen's object: ours.
    if (auto* close = d.panel->Find("Close"))
        if (auto* button = close->gameObject().GetComponent<jl::Button>())
            for (jl::Binding& b : button->onClick) {
                b.target = &gameObject();
                b.targetId = gameObject().GetInstanceID();
            }
    jl::Transform& panel = *d.panel;
    // It opens over the menu's own settings panel: opaque, so none of that one's text shows through.
    panel.gameObject().GetComponent<jl::Image>()->color.a = 1;
    for (int t = 0; t < 4; ++t) {
        // The last tab starts at 24 + 3 * 254 = 786 and ends at 1030, inside the panel's 1060.
        jl::GameObject* tab = TextButton(panel, gameObject(), "ShowTab", kTabNames[t],
                                         24 + t * 254.0f, 72, 244, 52);
        // The four tabs share one method; the argument tells it which page to show.
        tab->GetComponent<jl::Button>()->onClick.back().arg = t;
        tab->transform().GetChild(0)->gameObject().GetComponent<jl::Text>()->fontSize = 21;
        m_tabs.push_back(tab->GetComponent<jl::Image>());
        m_pages.push_back(Fill(panel, std::string("Page") + kTabNames[t]));
    }
    // One entry for each action, in the order of bindings::Actions(). The two null texts are
    // filled in by the BuildBindings calls below.
    for (const ActionInfo& a : bindings::Actions()) m_bindings.push_back({a.action, nullptr, nullptr});

    jl::Transform& sound = Page(0);
    m_master = AddSlider(sound, kTop, "Master volume", "SetMasterVolume", 0, 1);
    m_music = AddSlider(sound, kTop + kRowH, "Music volume", "SetMusicVolume", 0, 1);
    m_effects = AddSlider(sound, kTop + 2 * kRowH, "Effects volume", "SetEffectsVolume", 0, 1);
    // The extra 16 sets the switches a little apart from the sliders: this row starts at 146 + 3 *
    // 64 + 16 = 354.
    m_fullScreen = AddSwitch(sound, kTop + 3 * kRowH + 16, "Full screen", "ToggleFullScreen");
    m_vsync = AddSwitch(sound, kTop + 4 * kRowH + 16, "Vertical sync", "ToggleVsync");
    m_fps = AddSwitch(sound, kTop + 5 * kRowH + 16, "Frame-rate counter", "ToggleFps");

    jl::Transform& steer = Page(1);
    m_sensitivity = AddSlider(steer, kTop, "Steering sensitivity", "SetSensitivity",
                              settings::kMinSensitivity, settings::kMaxSensitivity);
    m_deadZone = AddSlider(steer, kTop + kRowH, "Dead zone", "SetDeadZone", 0,
                           settings::kMaxDeadZone);
    AddText(*Box(steer, "Sticks", kLabelX, kTop + 2 * kRowH - 8, 960, 40),
            "Both shape the tilt, the on-screen wheel and the controller's stick.", 19,
            jl::TextAlign::MiddleLeft, kDimColor);
    const float tiltY = kTop + 3 * kRowH;
    AddText(*Box(steer, "Tilt centre", kLabelX, tiltY, kControlX - kLabelX, 44), "Tilt centre",
            24, jl::TextAlign::MiddleLeft);
    // Kept because Refresh writes the stored centre here, whereas m_tiltNow below is rewritten by
    // Update while this page is open.
    m_tiltCentre = AddText(*Box(steer, "TiltCentreValue", kControlX, tiltY, 120, 44), "", 24,
                           jl::TextAlign::MiddleLeft, kDimColor);
    TextButton(steer, gameObject(), "SetTiltCentre", "SET CENTRE", kControlX + 130, tiltY - 2,
               200, 48, kOn);
    TextButton(steer, gameObject(), "ResetTiltCentre", "RESET", kControlX + 342, tiltY - 2, 120,
               48);
    m_tiltNow = AddText(*Box(steer, "TiltNow", kLabelX, tiltY + 56, 960, 40), "", 19,
                        jl::TextAlign::MiddleLeft, kDimColor);

    BuildBindings(Page(2), false);
    BuildBindings(Page(3), true);
    // Shares the bottom line with the reset button: it ends at 40 + 640 = 680, and the button
    // starts at 1060 - 300 = 760.
    m_controller = AddText(*Box(Page(3), "Controller", 40, kPanelH - 62, 640, 48), "", 19,
                           jl::TextAlign::MiddleLeft, kDimColor);
    m_hint = AddText(*Box(Page(2), "Hint", 40, kPanelH - 62, 640, 48),
                     "Click a key's box, then press the new key (Backspace: none).", 19,
                     jl::TextAlign::MiddleLeft, kDimColor);
    // The pages have been left as they were created until now; this shows one and hides the rest.
    ShowTab(m_tab);
}

// --- opening and closing ----------------------------------------------------------------------

void SettingsScreen::Open() {
    if (m_open) return;
    if (!m_built) Build();
    m_open = true;
    m_root->SetActive(true);
    // The flag keeps take and release in step, so one opening never takes the keyboard twice.
    if (!m_keyboardTaken) jl::UI::TakeKeyboard();
    m_keyboardTaken = true;
    // The values may have changed while the screen was closed, so they are read afresh at each
    // opening.
    Refresh();
}

void SettingsScreen::Close() {
    if (!m_open) return;
    // Ends a waiting choice first, so that it is not still waiting when the screen is opened
    // again.
    Finish(false);
    m_open = false;
    // Kept for closedThisFrame, by which other code can tell that the key press that closed this
    // screen has already been used.
    m_closedFrame = jl::Time::frameCount();
    m_root->SetActive(false);
    if (m_keyboardTaken) jl::UI::ReleaseKeyboard();
    m_keyboardTaken = false;
}

bool SettingsScreen::closedThisFrame() const { return m_closedFrame == jl::Time::frameCount(); }

// Being switched off or destroyed while open must still give the keyboard back. When both happen,
// the second call finds the screen closed and does nothing.
void SettingsScreen::OnDisable() { Close(); }
void SettingsScreen::OnDestroy() { Close(); }

void SettingsScreen::ShowTab(int tab) {
    if (tab < 0 || tab >= static_cast<int>(m_pages.size())) return;
    // Otherwise a choice waiting on the page being hidden would take the next press unseen.
    Finish(false);
    m_tab = tab;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->SetActive(static_cast<int>(i) == tab);
        m_tabs[i]->color = static_cast<int>(i) == tab ? kTabOn : kButtonColor;
    }
}

// --- the choices ------------------------------------------------------------------------------

void SettingsScreen::SetMasterVolume(float v) {
    // Stored before it is applied, because ApplyVolumes takes its values from the settings and not
    // from an argument. The two setters below follow the same order.
    jl::Prefs::SetFloat(std::string(settings::kVolumeMaster), v);
    options::ApplyVolumes();
    Refresh();
}
void SettingsScreen::SetMusicVolume(float v) {
    jl::Prefs::SetFloat(std::string(settings::kVolumeMusic), v);
    options::ApplyVolumes();
    Refresh();
}
void SettingsScreen::SetEffectsVolume(float v) {
    jl::Prefs::SetFloat(std::string(settings::kVolumeEffects), v);
    options::ApplyVolumes();
    Refresh();
}

void SettingsScreen::ToggleFullScreen() {
    // Starts from what the screen really is, not from the stored value, so the switch does the
    // visible opposite even when the two differ. Refresh shows the same real state.
    const bool on = !jl::Screen::fullScreen();
    jl::Prefs::SetInt(std::string(settings::kFullScreen), on ? 1 : 0);
    jl::Screen::SetFullScreen(on);
    Refresh();
}

void SettingsScreen::ToggleVsync() {
    jl::Prefs::SetInt(std::string(settings::kVsync), settings::Vsync() ? 0 : 1);
    // Read back after the write above, so this is already the new value.
    jl::Screen::SetVsync(settings::Vsync());
    Refresh();
}

void SettingsScreen::ToggleFps() {
    // Nothing to apply here: FpsCounter reads the setting itself at each update.
    jl::Prefs::SetInt(std::string(settings::kShowFps), settings::ShowFps() ? 0 : 1);
    Refresh();
}

void SettingsScreen::SetSensitivity(float v) {
    // Only the stored value changes; nothing is sent to the driving code from here.
    jl::Prefs::SetFloat(std::string(settings::kSteerSensitivity), v);
    Refresh();
}

void SettingsScreen::SetDeadZone(float v) {
    jl::Prefs::SetFloat(std::string(settings::kSteerDeadZone), v);
    Refresh();
}

void SettingsScreen::SetTiltCentre() {
    // Stores the raw roll and not the difference from the old centre that Update shows, so
    // pressing the button twice does not add up.
    jl::Prefs::SetFloat(std::string(settings::kTiltCentre), RollNow());
    Refresh();
}

void SettingsScreen::ResetTiltCentre() {
    // Removing the key, rather than writing a zero, leaves the choice of default to
    // settings::TiltCentre.
    jl::Prefs::DeleteKey(std::string(settings::kTiltCentre));
    Refresh();
}

void SettingsScreen::CaptureKey(int action) { Capture(action, false); }
void SettingsScreen::CapturePad(int action) { Capture(action, true); }

// Only notes which binding waits and for which device; the binding itself changes in ReadCapture.
// An index outside the list is ignored.
void SettingsScreen::Capture(int action, bool pad) {
    if (action < 0 || action >= static_cast<int>(m_bindings.size())) return;
    // Choosing a second binding drops the first, which keeps its old key or button.
    Finish(false);
    m_captureAction = action;
    m_capturePad = pad;
    // ReadCapture skips this frame. A click in frame 100 starts the choice and reading begins in
    // frame 101; otherwise that same click would end it at once.
    m_captureFrame = jl::Time::frameCount();
    Refresh();
}

void SettingsScreen::ResetBindings() {
    // Comes first, so no box goes on waiting after the defaults are back.
    Finish(false);
    bindings::ResetAll();
    Refresh();
}

// Ends a waiting choice and leaves its binding as it was; -1 means that none is waiting, and then
// nothing happens.
void SettingsScreen::Finish(bool applied) {
    if (m_captureAction < 0) return;
    m_captureAction = -1;
    // Follows the reset of m_captureAction, which Refresh reads to decide whether a box still
    // shows its "Press" text.
    if (!applied) Refresh();
}

// The key or button that went down this frame, for the binding being chosen. A click on another
// control ends the choice without one.
void SettingsScreen::ReadCapture() {
    if (m_captureAction < 0 || jl::Time::frameCount() == m_captureFrame) return;
    const Action action = m_bindings[static_cast<size_t>(m_captureAction)].action;
    // The frame's events are taken in order and the first that fits ends the loop, so two keys
    // pressed together set only one binding.
    for (const jl::InputEvent& e : jl::InputEvents::applied()) {
        if (!m_capturePad && e.type == jl::InputEvent::Type::KeyDown) {
            // Backspace stores an empty name, which clears the binding, so Backspace itself cannot
            // be chosen as a key.
            bindings::SetKey(action, e.key == "backspace" ? "" : e.key);
            m_captureAction = -1;
            break;
        }
        // While a controller button is awaited, key presses are passed over: Escape neither sets a
        // binding nor closes the screen, but a click or touch ends the wait.
        if (m_capturePad && e.type == jl::InputEvent::Type::JoystickButtonDown) {
            bindings::SetPad(action, e.index);
            m_captureAction = -1;
            break;
        }
        if (e.type == jl::InputEvent::Type::MouseDown || e.type == jl::InputEvent::Type::TouchDown) {
            m_captureAction = -1;
            break;
        }
    }
    // Reached with -1 only when an event above ended the choice, so the labels are not rewritten
    // in each frame of waiting.
    if (m_captureAction < 0) Refresh();
}

void SettingsScreen::Update() {
    if (!m_open) return;
    if (m_captureAction >= 0) {
        ReadCapture();
        return;  // Escape is a key like any other while one is being chosen
    }
    if (jl::Input::GetKeyDown("escape")) {
        Close();
        return;
    }
    // Shown relative to the stored centre: a roll of 10 degrees with the centre at 4 reads 6.0.
    if (m_tab == 1 && m_tiltNow)
        m_tiltNow->text = "Hold the phone as you like to drive, then press SET CENTRE. Now: " +
                          Degrees(RollNow() - settings::TiltCentre());
    if (m_tab == 3 && m_controller) {
        // Asked for in each frame while the page is open, so plugging a controller in or out shows
        // without reopening. An empty first name counts as no controller.
        const auto names = jl::Input::GetJoystickNames();
        m_controller->text = !names.empty() && !names[0].empty()
                                 ? "Controller: " + names[0]
                                 : "No controller connected: plug one in to choose its buttons.";
    }
}

// --- showing the stored values ----------------------------------------------------------------

void SettingsScreen::Refresh() {
    // Before Build the rows and texts used below do not exist.
    if (!m_built) return;
    auto show = [](SliderRow& r, float v, const std::string& text) {
        // Setting the value with notification would call the setter, which calls Refresh again.
        r.slider->SetValueWithoutNotify(v);
        r.value->text = text;
    };
    show(m_master, settings::MasterVolume(), Percent(settings::MasterVolume()));
    show(m_music, settings::MusicVolume(), Percent(settings::MusicVolume()));
    show(m_effects, settings::EffectsVolume(), Percent(settings::EffectsVolume()));
    show(m_sensitivity, settings::SteerSensitivity(),
         std::to_string(static_cast<int>(std::lround(settings::SteerSensitivity() * 100))) + " %");
    show(m_deadZone, settings::SteerDeadZone(), Percent(settings::SteerDeadZone()));
    SetOnOff(m_fullScreen, jl::Screen::fullScreen());
    SetOnOff(m_vsync, settings::Vsync());
    SetOnOff(m_fps, settings::ShowFps());
    m_tiltCentre->text = Degrees(settings::TiltCentre());
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const Binding& b = m_bindings[i];
        // At most one entry matches, and none when m_captureAction is -1.
        const bool waiting = m_captureAction == static_cast<int>(i);
        // The key and the controller text are both rewritten; only the one for the awaited device
        // shows the prompt, the other keeps its current binding.
        b.key->text = waiting && !m_capturePad ? "Press a key…" : bindings::KeyLabel(bindings::Key(b.action));
        b.pad->text = waiting && m_capturePad ? "Press a button…" : bindings::PadLabel(bindings::Pad(b.action));
        // Colours only the awaited box. For the key text t == b.pad is false, so it matches when
        // m_capturePad is false; for the controller text both must be true.
        for (jl::Text* t : {b.key, b.pad})
            if (auto* bg = t->gameObject().transform().parent()->gameObject().GetComponent<jl::Image>())
                bg->color = waiting && (t == b.pad) == m_capturePad ? kWaiting : kButtonColor;
    }
}

// The controls made in Build find their methods by these strings, so a renamed method needs the
// same change there.
void SettingsScreen::Reflect(jl::TypeBuilder<SettingsScreen>& b) {
    b.Method("Open", &SettingsScreen::Open)
        .Method("Close", &SettingsScreen::Close)
        .Method("ShowTab", &SettingsScreen::ShowTab)
        .Method("SetMasterVolume", &SettingsScreen::SetMasterVolume)
        .Method("SetMusicVolume", &SettingsScreen::SetMusicVolume)
        .Method("SetEffectsVolume", &SettingsScreen::SetEffectsVolume)
        .Method("ToggleFullScreen", &SettingsScreen::ToggleFullScreen)
        .Method("ToggleVsync", &SettingsScreen::ToggleVsync)
        .Method("ToggleFps", &SettingsScreen::ToggleFps)
        .Method("SetSensitivity", &SettingsScreen::SetSensitivity)
        .Method("SetDeadZone", &SettingsScreen::SetDeadZone)
        .Method("SetTiltCentre", &SettingsScreen::SetTiltCentre)
        .Method("ResetTiltCentre", &SettingsScreen::ResetTiltCentre)
        .Method("CaptureKey", &SettingsScreen::CaptureKey)
        .Method("CapturePad", &SettingsScreen::CapturePad)
        .Method("ResetBindings", &SettingsScreen::ResetBindings);
}
JL_REGISTER(SettingsScreen)
