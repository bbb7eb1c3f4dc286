/*
 * Takes screenshots in two ways. ScreenShot hands the work to the screenshot saver and hears back
 * through the listener it holds while enabled, which shows the picture, brings the interface back
 * and writes console lines. TakeScreenshot asks for a PNG itself and creates the flash once the
 * frame has ended; ScreenFlash fades that flash and destroys it.
 */
#include "media/screen_shot.h"

#include <algorithm>
#include <filesystem>

#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/screenshot_saver.h"
#include "platform/time.h"
#include "settings/settings.h"

void ScreenShot::OnEnable() {
    // The callbacks hold only a weak handle, so one that arrives after the component is gone does
    // nothing.
    const jl::Weak<ScreenShot> self(this);
    jl::ScreenshotSaver::Listener l;
    l.screenshotTaken = [self](const std::shared_ptr<jl::Texture>& image) {
        if (ScreenShot* s = self.get()) s->ScreenshotTaken(image);
    };
    l.screenshotSaved = [self](const std::string& path) {
        if (ScreenShot* s = self.get()) s->ScreenshotSaved(path);
    };
    l.imageSaved = [self](const std::string& path) {
        if (ScreenShot* s = self.get()) s->ImageSaved(path);
    };
    m_subscription = jl::ScreenshotSaver::Subscribe(std::move(l));
}

void ScreenShot::OnDisable() {
    jl::ScreenshotSaver::Unsubscribe(m_subscription);
    m_subscription = 0;
}

void ScreenShot::OnSaveScreenshotPress() {
    jl::ScreenshotSaver::SaveScreenshot("KORA", "KORA STUDIO", "jpeg", {0, 0, 0, 0});
    // The grab comes at the end of this frame, after the interface was drawn transparent.
    if (hideGUI && ui) ui->alpha = 0;
}

void ScreenShot::ScreenshotTaken(const std::shared_ptr<jl::Texture>& image) {
    if (image && screenshot) {
        // The image widget is given a bare pointer, so this shared pointer keeps the texture alive
        // while it is shown.
        m_picture = image;
        screenshot->sprite = image.get();
        screenshot->color = jl::Color(1);
        screenshot->SetEnabled(true);
    }
    // Outside the test above, so the interface hidden by OnSaveScreenshotPress comes back even
    // when no picture arrived.
    if (ui) ui->alpha = 1;
}

void ScreenShot::ScreenshotSaved(const std::string& path) {
    AppendLine("Screenshot saving to " + path);
    if (path != jl::ScreenshotSaver::kDenied) jl::Prefs::SetString(std::string(settings::kGallery), path);
}

void ScreenShot::ImageSaved(const std::string& path) {
    const std::string name =
        texture ? std::filesystem::path(texture->path()).filename().string() : "";
    AppendLine(name + " finished saving to " + path);
}

void ScreenShot::AppendLine(const std::string& line) {
    if (!console) return;
    std::string& text = console->text;
    text += "\n" + line;
    // Only the last lines are kept (a line break ends each line before the newest).
    if (std::count(text.begin(), text.end(), '\n') >= kConsoleLines) {
        // Steps back over twelve line breaks and cuts through the twelfth, which leaves eleven
        // breaks and so twelve lines. The count above makes sure that each search finds one.
        size_t cut = text.size();
        for (int i = 0; i < kConsoleLines; ++i) cut = text.rfind('\n', cut - 1);
        text.erase(0, cut + 1);
    }
}

void ScreenShot::Reflect(jl::TypeBuilder<ScreenShot>& b) {
    b.Field("hideGUI", &ScreenShot::hideGUI)
        .Field("texture", &ScreenShot::texture)
        .Field("console", &ScreenShot::console)
        .Field("ui", &ScreenShot::ui)
        .Field("screenshot", &ScreenShot::screenshot);
    b.Method("OnSaveScreenshotPress", &ScreenShot::OnSaveScreenshotPress);
}
JL_REGISTER(ScreenShot)

std::string ScreenshotPngName(const std::tm& t) {
    // The stamp takes 19 characters and a closing zero, so it fits.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y-%H-%M-%S", &t);
    return std::string("Screenshot") + stamp + ".png";
}

void TakeScreenshot::TakeAShot() {
    // Started by name, so the string must match the routine registered in Reflect.
    StartCoroutine("CaptureIt");
}

jl::Routine TakeScreenshot::CaptureIt() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    jl::SaveScreenFile(jl::Application::persistentDataPath() + ScreenshotPngName(local));
    // The flash is created only after this wait, so it is not drawn in the frame in which the shot
    // was asked for.
    co_await jl::EndOfFrame();
    if (blink) jl::Instantiate(*blink, jl::Vec3(0), jl::Quat(1, 0, 0, 0));
}

void TakeScreenshot::Reflect(jl::TypeBuilder<TakeScreenshot>& b) {
    b.Field("blink", &TakeScreenshot::blink);
    b.Method("TakeAShot", &TakeScreenshot::TakeAShot).Routine("CaptureIt", &TakeScreenshot::CaptureIt);
}
JL_REGISTER(TakeScreenshot)

void ScreenFlash::Update() {
    // Real time, so the flash also fades while the game is paused.
    m_age += jl::Time::unscaledDeltaTime();
    // With the default duration of 0.35, an age of 0.07 leaves 0.8 and an alpha of 0.85 * 0.8 =
    // 0.68. A duration of zero or less gives 0 without dividing, and the flash goes at its first
    // update.
    const float left = duration > 0 ? std::max(0.0f, 1 - m_age / duration) : 0.0f;
    if (auto* image = GetComponentInChildren<jl::Image>()) image->color.w = startAlpha * left;
    if (left <= 0) jl::Destroy(&gameObject());
}

void ScreenFlash::Reflect(jl::TypeBuilder<ScreenFlash>& b) {
    b.Field("duration", &ScreenFlash::duration).Field("startAlpha", &ScreenFlash::startAlpha);
}
JL_REGISTER(ScreenFlash)
