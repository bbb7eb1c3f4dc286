// The screenshot saver's grab, worker and files. The grab copies the finished frame at the end of
// the frame (the renderer's capture); everything slow — cropping, encoding, writing, decoding
// thumbnails — runs on one worker thread, and results wait in a queue for the next frame's Input
// phase, where the events are reported on the main thread.
#include "platform/screenshot_saver.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "gl/backend.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/user_folders.h"

namespace jl {
namespace fs = std::filesystem;

namespace {

// One thread running posted tasks in order; finished results are handed back through Deliver.
class Worker {
public:
    Worker() : m_thread([this] { Loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();  // after every posted task: nothing asked for is dropped
    }
    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
    }
    // Results (main-thread work) queued by tasks, run by the main thread.
    void Finish(std::function<void()> onMain) {
        std::lock_guard lock(m_mutex);
        m_finished.push_back(std::move(onMain));
    }
    // Called every frame: the lists keep their capacity, so a frame without results allocates
    // nothing.
    void Deliver() {
        {
            std::lock_guard lock(m_mutex);
            m_delivering.swap(m_finished);
        }
        for (auto& f : m_delivering) f();
        m_delivering.clear();
    }

private:
    void Loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty()) return;  // stopping, and nothing left
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_busy = true;
            lock.unlock();
            task();
            lock.lock();
            m_busy = false;
            if (m_tasks.empty()) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::function<void()>> m_finished, m_delivering;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

class SaverSystem : public EngineSystem {
public:
    SaverSystem() {
        // Loaded here, on the main thread, before any worker uses them: SDL_image loads its
        // codecs lazily and without a lock. They stay loaded for the process.
        static const int loaded = IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
        (void)loaded;
        g_current = this;
    }
    ~SaverSystem() override {
        m_worker.WaitIdle();
        m_worker.Deliver();  // the log lines of the last files; the listeners have gone
        if (g_current == this) g_current = nullptr;
    }
    void Run(Phase phase) override {
        if (phase == Phase::Input) m_worker.Deliver();
    }
    Worker& worker() { return m_worker; }
    static SaverSystem* Current() { return g_current; }

private:
    Worker m_worker;
    static SaverSystem* g_current;
};
SaverSystem* SaverSystem::g_current = nullptr;

const SystemRegistration g_registration(
    SystemSlot::Screenshots, [](const EngineOptions&) { return std::make_unique<SaverSystem>(); });

std::map<int, ScreenshotSaver::Listener>& Listeners() {
    static std::map<int, ScreenshotSaver::Listener> listeners;
    return listeners;
}
int g_nextListener = 1;

// Calls one handler of every listener; a handler may subscribe or unsubscribe meanwhile.
template <class F>
void Notify(F handlerOf) {
    std::vector<int> ids;
    for (const auto& [id, l] : Listeners()) ids.push_back(id);
    for (int id : ids) {
        auto it = Listeners().find(id);
        if (it != Listeners().end()) handlerOf(it->second);
    }
}

bool Png(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

std::shared_ptr<const Texture> Crop(std::shared_ptr<const Texture> image, CaptureRect r) {
    if (r.width <= 0 || r.height <= 0) return image;
    const int x0 = std::clamp(r.x, 0, image->width), y0 = std::clamp(r.y, 0, image->height);
    const int w = std::min(r.width, image->width - x0), h = std::min(r.height, image->height - y0);
    if (w <= 0 || h <= 0 || (w == image->width && h == image->height)) return image;
    auto out = std::make_shared<Texture>();
    out->width = w;
    out->height = h;
    out->pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out->pixels[static_cast<size_t>(y) * w * 4],
                    &image->pixels[(static_cast<size_t>(y0 + y) * image->width + x0) * 4],
                    static_cast<size_t>(w) * 4);
    return out;
}

// Writes the picture into a new file of the folder: the name, or the first free "_N" variant
// (claimed by an exclusive create, so two saves never share a file). Returns the path, or ""
// with why, and whether the folder refused it.
std::string WriteNew(const Texture& t, const std::string& folder, const std::string& name,
                     std::string& why, bool& denied) {
    denied = false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        why = ec.message();
        denied = true;
        return "";
    }
    const std::string wanted = (fs::path(folder) / name).string();
    std::string path;
    FILE* file = nullptr;
    for (int n = 1; n < 10000 && !file; ++n) {
        path = wanted;
        if (n > 1) {
            const fs::path p(wanted);
            path = (p.parent_path() / (p.stem().string() + "_" + std::to_string(n) +
                                       p.extension().string()))
                       .string();
        }
        file = std::fopen(path.c_str(), "wbx");  // fails when the name is taken
        if (!file && errno != EEXIST) {
            why = std::strerror(errno);
            denied = errno == EACCES || errno == EPERM || errno == EROFS;
            return "";
        }
    }
    if (!file) {
        why = "no free name";
        return "";
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels.data()),
                                                        t.width, t.height, 32, t.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
    const int rc = !s || !rw ? -1 : Png(path) ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 90);
    const bool closed = rw ? SDL_RWclose(rw) == 0 : std::fclose(file) == 0;
    if (s) SDL_FreeSurface(s);
    if (rc != 0 || !closed) {
        why = rc != 0 ? IMG_GetError() : std::strerror(errno);
        fs::remove(path, ec);
        return "";
    }
    return path;
}

struct SaveResult {
    std::string path;  // written into the wanted folder; "" when not
    bool denied = false;
    std::string why;
    std::string kept;  // where it went instead
};

// Saves into the folder, or, when that fails, into the game's data folder so nothing is lost.
SaveResult SaveWithFallback(const Texture& t, const std::string& folder, const std::string& name,
                            const std::string& dataFolder) {
    SaveResult r;
    r.path = WriteNew(t, folder, name, r.why, r.denied);
    if (r.path.empty() && !dataFolder.empty()) {
        std::string why2;
        bool denied2 = false;
        r.kept = WriteNew(t, dataFolder, name, why2, denied2);
    }
    return r;
}

// Logs the outcome and gives what the event reports: the path, or the failure word.
std::string Report(const SaveResult& r, const std::string& folder, const std::string& name) {
    if (!r.path.empty()) {
        LogInfo("screenshot saved to {}", r.path);
        return r.path;
    }
    LogError("screenshot {}: cannot be written into {} ({}); {}", name, folder, r.why,
             r.kept.empty() ? "it is lost" : "kept as " + r.kept);
    return ScreenshotSaver::kDenied;
}

void Post(std::function<void()> task) {
    if (SaverSystem* s = SaverSystem::Current())
        s->worker().Post(std::move(task));
    else
        task();  // no engine: do it now
}

void Finish(std::function<void()> onMain) {
    if (SaverSystem* s = SaverSystem::Current())
        s->worker().Finish(std::move(onMain));
    else
        onMain();
}

class ThumbnailLoad final : public PictureLoad {
public:
    bool isDone() const override {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    std::unique_ptr<Texture> Take() override {
        std::lock_guard lock(m_mutex);
        return std::move(m_result);
    }
    void Set(std::unique_ptr<Texture> t) {
        std::lock_guard lock(m_mutex);
        m_result = std::move(t);
        m_done = true;
    }

private:
    mutable std::mutex m_mutex;
    bool m_done = false;
    std::unique_ptr<Texture> m_result;
};

// Decodes and shrinks a picture (on the worker); null when it is no picture or absurdly large.
std::unique_ptr<Texture> DecodeShrunk(const std::string& path, int maxW, int maxH) {
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    if (ec || bytes > (64u << 20)) return nullptr;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return nullptr;
    std::unique_ptr<Texture> t;
    if (s->w > 0 && s->h > 0 && s->w <= 16384 && s->h <= 16384) {
        const float k = std::min({1.0f, float(maxW) / s->w, float(maxH) / s->h});
        const int w = std::max(1, int(s->w * k)), h = std::max(1, int(s->h * k));
        SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (small && rgba) {
            SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_NONE);
            if (SDL_BlitScaled(rgba, nullptr, small, nullptr) == 0)
                t = backend::TextureFromSurface(small);
        }
        if (small) SDL_FreeSurface(small);
        if (rgba) SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(s);
    if (t) t->repeat = false;
    return t;
}

}  // namespace

int ScreenshotSaver::Subscribe(Listener listener) {
    const int id = g_nextListener++;
    Listeners().emplace(id, std::move(listener));
    return id;
}

void ScreenshotSaver::Unsubscribe(int id) {
    Listeners().erase(id);
}

std::string ScreenshotSaver::AlbumFolder(const std::string& album) {
    return (fs::path(UserFolderPath(UserFolder::Pictures)) / album).string();
}

std::string ScreenshotSaver::FileName(const std::string& prefix, const std::tm& t,
                                      const std::string& fileType) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%I-%M-%S_%d-%m-%y", &t);  // hours 01 to 12
    return prefix + "_" + stamp + (fileType == "png" ? ".png" : ".jpg");
}

void ScreenshotSaver::SaveScreenshot(const std::string& prefix, const std::string& album,
                                     const std::string& fileType, CaptureRect rect) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = FileName(prefix, local, fileType);
    const std::string folder = AlbumFolder(album);
    const std::string data = Application::persistentDataPath();
    CaptureScreenshotTextureLater([=](std::unique_ptr<Texture> grabbed) {
        std::shared_ptr<Texture> image(std::move(grabbed));
        Notify([&](Listener& l) {
            if (l.screenshotTaken) l.screenshotTaken(image);
        });
        if (!image) return;  // nothing to save (the capture logged why)
        Post([=] {
            const SaveResult r = SaveWithFallback(*Crop(image, rect), folder, name, data);
            Finish([=] {
                const std::string path = Report(r, folder, name);
                Notify([&](Listener& l) {
                    if (l.screenshotSaved) l.screenshotSaved(path);
                });
            });
        });
    });
}

void ScreenshotSaver::SaveImage(std::shared_ptr<const Texture> image, const std::string& album,
                                const std::string& fileName) {
    if (!image || image->width <= 0 || image->pixels.empty()) {
        LogError("saving image {}: the picture is empty", fileName);
        return;
    }
    const std::string folder = AlbumFolder(album);
    const std::string data = Application::persistentDataPath();
    Post([=] {
        const SaveResult r = SaveWithFallback(*image, folder, fileName, data);
        Finish([=] {
            const std::string path = Report(r, folder, fileName);
            Notify([&](Listener& l) {
                if (l.imageSaved) l.imageSaved(path);
            });
        });
    });
}

void ScreenshotSaver::WaitIdle() {
    if (SaverSystem* s = SaverSystem::Current()) {
        s->worker().WaitIdle();
        s->worker().Deliver();
    }
}

void SaveScreenFile(const std::string& path, std::function<void(const std::string&)> onDone) {
    CaptureScreenshotTextureLater([=](std::unique_ptr<Texture> grabbed) {
        std::shared_ptr<const Texture> image(std::move(grabbed));
        if (!image) {
            if (onDone) onDone("");
            return;
        }
        Post([=] {
            std::string why;
            bool denied = false;
            const fs::path p(path);
            const std::string written =
                WriteNew(*image, p.parent_path().string(), p.filename().string(), why, denied);
            Finish([=] {
                if (written.empty())
                    LogError("screen capture to {}: {}", path, why);
                else
                    LogInfo("screen capture saved to {}", written);
                if (onDone) onDone(written);
            });
        });
    });
}

std::shared_ptr<PictureLoad> LoadPictureAsync(const std::string& path, int maxWidth,
                                              int maxHeight) {
    auto load = std::make_shared<ThumbnailLoad>();
    Post([=] { load->Set(DecodeShrunk(path, maxWidth, maxHeight)); });
    return load;
}

}  // namespace jl
