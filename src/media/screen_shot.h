// Screenshots two ways. ScreenShot saves a JPEG into the gallery album "KORA STUDIO" through the
// screenshot saver, optionally without the interface on it, shows the picture and writes progress
// lines into a console text (its last kConsoleLines lines: the console no longer grows without
// bound). TakeScreenshot writes a PNG into the game's data folder and then flashes the screen.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "platform/render.h"
#include "platform/ui.h"

class ScreenShot : public jl::Component {
    JL_COMPONENT(ScreenShot, jl::Component)
    static constexpr int kConsoleLines = 12;

    bool hideGUI = false;
    jl::Texture* texture = nullptr;  // only its name is used, in the image-saved line
    jl::Text* console = nullptr;
    jl::CanvasGroup* ui = nullptr;
    jl::Image* screenshot = nullptr;

    void OnSaveScreenshotPress();
    void ScreenshotTaken(const std::shared_ptr<jl::Texture>& image);
    // "Gallery" keeps the last path really saved: a failure word ("DENIED") is shown in the
    // console but does not replace it.
    void ScreenshotSaved(const std::string& path);
    void ImageSaved(const std::string& path);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void AppendLine(const std::string& line);
    int m_subscription = 0;
    std::shared_ptr<jl::Texture> m_picture;  // shown by `screenshot`
};

class TakeScreenshot : public jl::Component {
    JL_COMPONENT(TakeScreenshot, jl::Component)
    jl::Prefab* blink = nullptr;  // the flash effect

    void TakeAShot();
    jl::Routine CaptureIt();
};

// "Screenshot" + dd-MM-yyyy-HH-mm-ss (hours 00 to 23) + ".png".
std::string ScreenshotPngName(const std::tm& localTime);

// The flash of TakeScreenshot's template, on its root: the picture below fades out, then the
// whole flash goes.
class ScreenFlash : public jl::Component {
    JL_COMPONENT(ScreenFlash, jl::Component)
    float duration = 0.35f;  // unscaled seconds
    float startAlpha = 0.85f;

protected:
    void Update() override;

private:
    float m_age = 0;
};
