// The settings screen of the menu and of the pause menu: sound (master, music and effects
// volume), screen (full screen, vertical sync, the frame-rate counter), steering (sensitivity,
// dead zone, the tilt's centre) and the keyboard's and controller's bindings, each remappable and
// reset to the defaults. Every choice is saved in the store at once under a key of its own
// (settings/settings.h) and applied at once.
//
// The component sits on an object of a canvas (assets/scenes/options/settings_screen.json) and
// builds its panel the first time it opens. Buttons elsewhere open it: {"target":
// "#SettingsScreen", "method": "Open"}. While it shows it has the keyboard (the drive's keys do
// nothing); Escape or its close button closes it.
#pragma once

#include <string>
#include <vector>

#include "input/bindings.h"
#include "platform/scene.h"
#include "platform/ui.h"

class SettingsScreen : public jl::Component {
    JL_COMPONENT(SettingsScreen, jl::Component)

    void Open();
    void Close();
    bool isOpen() const { return m_open; }
    bool closedThisFrame() const;  // so the Escape that closed it does nothing else

    // Bound to the screen's own controls (and callable from tests).
    void ShowTab(int tab);  // 0 sound & screen, 1 steering, 2 keyboard, 3 controller
    void SetMasterVolume(float v);
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);
    void ToggleFullScreen();
    void ToggleVsync();
    void ToggleFps();
    void SetSensitivity(float v);
    void SetDeadZone(float v);
    void SetTiltCentre();    // the phone's roll now becomes straight ahead
    void ResetTiltCentre();
    void CaptureKey(int action);  // the next key pressed is bound to the action
    void CapturePad(int action);  // the next controller button
    void ResetBindings();
    bool capturing() const { return m_captureAction >= 0; }

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct SliderRow {
        jl::Slider* slider;
        jl::Text* value;
    };
    struct Binding {
        Action action;
        jl::Text* key;
        jl::Text* pad;
    };

    void Build();
    jl::Transform& Page(int tab);
    SliderRow AddSlider(jl::Transform& page, float y, const std::string& label,
                        const std::string& method, float min, float max);
    jl::Text* AddSwitch(jl::Transform& page, float y, const std::string& label,
                        const std::string& method);
    void BuildBindings(jl::Transform& page, bool pad);
    void Refresh();
    void Capture(int action, bool pad);
    void Finish(bool applied);
    void ReadCapture();

    bool m_built = false;
    bool m_open = false;
    bool m_keyboardTaken = false;
    int m_closedFrame = -1;
    int m_tab = 0;
    jl::GameObject* m_root = nullptr;
    std::vector<jl::GameObject*> m_pages;
    std::vector<jl::Image*> m_tabs;
    SliderRow m_master{}, m_music{}, m_effects{}, m_sensitivity{}, m_deadZone{};
    jl::Text* m_fullScreen = nullptr;
    jl::Text* m_vsync = nullptr;
    jl::Text* m_fps = nullptr;
    jl::Text* m_tiltCentre = nullptr;
    jl::Text* m_tiltNow = nullptr;
    jl::Text* m_controller = nullptr;
    jl::Text* m_hint = nullptr;
    std::vector<Binding> m_bindings;
    int m_captureAction = -1;
    bool m_capturePad = false;
    int m_captureFrame = -1;  // the click that started it is not taken as the key
};
