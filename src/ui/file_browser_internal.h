// The file browser's configuration and its dialog, shared by the files of src/ui/file_browser*.
#pragma once

#include <string>
#include <vector>

#include "platform/file_browser.h"

namespace jl::file_browser {

struct QuickLink {
    std::string name;
    std::string folder;
    Texture* icon = nullptr;  // null: the folder picture
};

struct Config {
    std::vector<FileBrowserFilter> filters;
    bool showAllFiles = true;
    int defaultFilter = 0;
    std::vector<std::string> excluded;  // lower case
    std::vector<QuickLink> links;       // the components' own
    std::string lastFolder;             // where the last confirmed file was
};
Config& config();

// The side bar: the desktop's Music, Videos, Pictures and Home folders that exist, then the
// configured links.
std::vector<QuickLink> QuickLinks();

// A file name's extension from its last dot, lower case (".mp3" for "a.MP3" and for ".mp3").
std::string LowerExtension(const std::string& name);

// Opens the dialog's screen (file_browser_screen.cpp); false while one shows.
bool OpenScreen(FileBrowser::Success onSuccess, std::function<void()> onCancel,
                const std::string& folder, const std::string& title);
bool ScreenOpen();
void CloseScreen();

}  // namespace jl::file_browser
