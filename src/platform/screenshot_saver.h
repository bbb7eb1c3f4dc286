// The screenshot saver: grabs the screen at the end of the frame it is asked in, reports the
// picture, encodes it on a worker thread and stores it in an album of the user's pictures
// (<Pictures>/<album>/, the XDG Pictures folder of platform/user_folders.h). Its three events
// reach the listeners on the main thread: taken at the end of the grabbing frame, saved and
// image-saved at the start of the frame after the file is written. A file is never written over:
// a name in use gets "_2", "_3" … before its extension. When the album cannot be written the saved
// event reports "DENIED" in place of the path, and the picture is kept in the game's own data
// folder instead (the log says where), so nothing is lost.
//
// Its preview screen lists the ".jpg" pictures of the folder of the path stored under "Gallery"
// (or of the album when nothing was saved yet), newest first; tap one to see it large.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/render.h"
#include "platform/scene.h"

namespace jl {

struct CaptureRect {
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the top-left; all 0: the whole screen
};

class ScreenshotSaver {
public:
    static constexpr const char* kDenied = "DENIED";

    struct Listener {
        // The grabbed picture (rows from the top), or null when there was nothing to grab (no
        // window). The saver and the listeners share it; nobody writes it.
        std::function<void(const std::shared_ptr<Texture>& image)> screenshotTaken;
        std::function<void(const std::string& path)> screenshotSaved;  // or kDenied
        std::function<void(const std::string& path)> imageSaved;       // or kDenied
    };
    static int Subscribe(Listener listener);  // returns an id for Unsubscribe
    static void Unsubscribe(int id);

    // Grabs the screen at the end of this frame and saves it as prefix + "_" + the local time
    // ("hh-mm-ss_dd-MM-yy", hours 01 to 12) into the album: "png" as PNG, any other type as JPEG
    // (".jpg"). Reports taken, then saved.
    static void SaveScreenshot(const std::string& prefix, const std::string& album,
                               const std::string& fileType, CaptureRect rect = {});
    // Saves a given picture into the album under the file name; reports image-saved.
    static void SaveImage(std::shared_ptr<const Texture> image, const std::string& album,
                          const std::string& fileName);

    static std::string AlbumFolder(const std::string& album);
    // prefix + "_" + "hh-mm-ss_dd-MM-yy" + ".jpg" (or ".png" for type "png").
    static std::string FileName(const std::string& prefix, const std::tm& localTime,
                                const std::string& fileType);

    static void ShowPreview(const std::string& album);
    static bool previewShowing();
    static void HidePreview();

    // Blocks until every picture asked for so far is written, then reports them now (tests).
    static void WaitIdle();
};

// Saves the screen at the end of this frame as a PNG or JPEG file (by the path's extension) on
// the saver's worker, never over an existing file. onDone gets the path written, or "" when
// nothing was (logged); it runs on the main thread.
void SaveScreenFile(const std::string& path, std::function<void(const std::string&)> onDone = {});

// A picture file decoded on the saver's worker, shrunk to fit maxWidth × maxHeight.
class PictureLoad {
public:
    virtual ~PictureLoad() = default;
    virtual bool isDone() const = 0;
    virtual std::unique_ptr<Texture> Take() = 0;  // null when it could not be decoded
};
std::shared_ptr<PictureLoad> LoadPictureAsync(const std::string& path, int maxWidth,
                                              int maxHeight);

// Opens the preview screen from a button (Show).
class ScreenshotGallery : public Component {
    JL_COMPONENT(ScreenshotGallery, Component)
    std::string album = "KORA STUDIO";
    void Show() { ScreenshotSaver::ShowPreview(album); }
};

}  // namespace jl
