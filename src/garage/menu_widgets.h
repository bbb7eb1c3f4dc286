// Small pieces of the menu's panels: windows opened and closed by buttons, the highlight of the
// chosen setting, and a slider's value as text.
#pragma once

#include <string>

#include "platform/ui.h"

// A window (confirmation, offer) that buttons show and hide.
class Popup : public jl::Component {
    JL_COMPONENT(Popup, jl::Component)
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
};

// Colours an option button while the settings store holds its value (read every frame, so the
// highlight follows the button that wrote it); `fallback` counts as held when the key is absent.
// With `shown` set, the button is highlighted while that object (a tab) is active instead.
class OptionHighlight : public jl::Component {
    JL_COMPONENT(OptionHighlight, jl::Component)
    jl::GameObject* shown = nullptr;
    std::string key;
    std::string value;
    bool fallback = false;
    jl::Graphic* target = nullptr;  // null: the Graphic on this object
    jl::Color chosenColor{0.95f, 0.62f, 0.12f, 1};
    jl::Color otherColor{0.2f, 0.23f, 0.28f, 0.92f};

protected:
    void Update() override;
};

// Stands in for an empty text (a track without a best lap yet).
class TextPlaceholder : public jl::Component {
    JL_COMPONENT(TextPlaceholder, jl::Component)
    std::string placeholder;

protected:
    void Update() override;
};

// Shows a slider's value: "5.0°".
class SliderValue : public jl::Component {
    JL_COMPONENT(SliderValue, jl::Component)
    jl::Slider* slider = nullptr;
    std::string suffix;
    int decimals = 1;
    float factor = 1;  // shown as value × factor

protected:
    void Update() override;
};
