/*
 * Two components set up the same static jl::FileBrowser when they start, one for .mp3 files and
 * one for video files, each adding a quick link to the phone's matching folder.
 */
#include "media/browsers.h"

#include "platform/file_browser.h"
#include "platform/reflect.h"

namespace {

// Shared by both set-ups, so an extension added here is left out of the music and the video dialog
// alike.
const std::vector<std::string> kExcluded = {".lnk", ".tmp", ".zip", ".rar", ".exe"};

}  // namespace

void BrowserMP3::Awake() {
    jl::FileBrowser::SetFilters(false, {{"Music", {".mp3"}}});
    jl::FileBrowser::SetDefaultFilter(".mp3");
    jl::FileBrowser::SetExcludedExtensions(kExcluded);
    jl::FileBrowser::AddQuickLink("Music", "/storage/emulated/0/Music", nullptr);
}

void BrowserMP3::Reflect(jl::TypeBuilder<BrowserMP3>&) {}
JL_REGISTER(BrowserMP3)

void BrowserVideo::Start() {
    jl::FileBrowser::SetFilters(false, {{"Video", {".avi", ".mp4", ".mpg", ".mpeg", ".wmv"}}});
    jl::FileBrowser::SetDefaultFilter(".avi");
    jl::FileBrowser::SetExcludedExtensions(kExcluded);
    jl::FileBrowser::AddQuickLink("Movies", "/storage/emulated/0/Movies", nullptr);
}

void BrowserVideo::Reflect(jl::TypeBuilder<BrowserVideo>&) {}
JL_REGISTER(BrowserVideo)
