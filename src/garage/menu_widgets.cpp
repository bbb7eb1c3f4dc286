/*
 * Drives small menu widgets that refresh themselves by polling: each frame the highlight,
 * placeholder and slider text derive their look from current state, so whoever changes that state
 * need not notify them. Popup has no per-frame work and only responds to its two methods.
 */
#include "garage/menu_widgets.h"

#include <cmath>
#include <cstdio>

#include "platform/prefs.h"
#include "platform/reflect.h"

void Popup::Reflect(jl::TypeBuilder<Popup>& b) {
    b.Method("Show", &Popup::Show).Method("Hide", &Popup::Hide);
}
JL_REGISTER(Popup)

void OptionHighlight::Update() {
    jl::Graphic* g = target ? target : GetComponent<jl::Graphic>();
    if (!g) return;
    // An assigned `shown` object overrides the store. Otherwise a present key must equal `value`,
    // and `fallback` counts only until the key is first written.
    const bool chosen = shown                  ? shown->activeSelf()
                        : jl::Prefs::HasKey(key) ? jl::Prefs::GetString(key) == value
                                                 : fallback;
    g->color = chosen ? chosenColor : otherColor;
}

void OptionHighlight::Reflect(jl::TypeBuilder<OptionHighlight>& b) {
    b.Field("shown", &OptionHighlight::shown)
        .Field("key", &OptionHighlight::key)
        .Field("value", &OptionHighlight::value)
        .Field("fallback", &OptionHighlight::fallback)
        .Field("target", &OptionHighlight::target)
        .Field("chosenColor", &OptionHighlight::chosenColor)
        .Field("otherColor", &OptionHighlight::otherColor);
}
JL_REGISTER(OptionHighlight)

void TextPlaceholder::Update() {
    auto* text = GetComponent<jl::Text>();
    // Only an empty text is filled, so a real value written later stays; a text cleared again is
    // refilled on the next frame.
    if (text && text->text.empty()) text->text = placeholder;
}

void TextPlaceholder::Reflect(jl::TypeBuilder<TextPlaceholder>& b) {
    b.Field("placeholder", &TextPlaceholder::placeholder);
}
JL_REGISTER(TextPlaceholder)

void SliderValue::Update() {
    auto* text = GetComponent<jl::Text>();
    if (!text || !slider) return;
    float v = slider->value * factor;
    // The limit is half of the last printed digit: with one decimal it is 0.05, so -0.04 becomes 0
    // while -0.06 still prints as "-0.1".
    if (std::fabs(v) < 0.5f * std::pow(10.0f, -float(decimals))) v = 0;  // no "-0.0"
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    text->text = buffer + suffix;
}

void SliderValue::Reflect(jl::TypeBuilder<SliderValue>& b) {
    b.Field("slider", &SliderValue::slider)
        .Field("suffix", &SliderValue::suffix)
        .Field("decimals", &SliderValue::decimals)
        .Field("factor", &SliderValue::factor);
}
JL_REGISTER(SliderValue)
