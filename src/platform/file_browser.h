// The file-browser dialog: the player picks one file of the device's folders on the game's own
// interface, drawn over everything else. Folders come first, then the files that the chosen
// filter lets through, each in a file manager's order; the side bar holds quick links; the path
// bar's parts jump to a folder above. Touch: tap a folder to open it, tap a file to choose it and
// tap it again (or Select) to confirm; drag the list or turn the mouse wheel to scroll. Keys:
// Up/Down/Page Up/Page Down/Home/End move, Return opens or confirms, Backspace goes up, Escape
// cancels. While it shows it takes the keyboard (UI::KeyboardTaken) and the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace jl {

struct FileBrowserFilter {
    std::string name;                     // "Music"
    std::vector<std::string> extensions;  // ".mp3"; matched ignoring case
};

struct FileBrowserEntry {
    std::string name;
    bool folder = false;
    uint64_t size = 0;  // bytes, files only
};

class FileBrowser {
public:
    // The configuration lasts for the whole process; the browser set-ups write it at creation.
    // With showAllFiles an "All files" filter follows the given ones.
    static void SetFilters(bool showAllFiles, std::vector<FileBrowserFilter> filters);
    // Starts the dialog on the first filter holding the extension; false when none holds it.
    static bool SetDefaultFilter(const std::string& extension);
    static void SetExcludedExtensions(std::vector<std::string> extensions);  // never listed
    // A folder in the side bar, after the desktop's own (Music, Videos, Pictures, Home). One that
    // does not exist on this device is left out (false); so is a second link to a folder.
    static bool AddQuickLink(const std::string& name, const std::string& folder,
                             Texture* icon = nullptr);
    static void ResetConfiguration();  // no filters, exclusions or added links (tests)

    // Opens the dialog in initialFolder when it can be read, else where it was last, else in
    // the Music folder. Confirming a file calls onSuccess with its full path; Cancel, Escape and
    // the close button call onCancel. False (and nothing happens) while a dialog shows.
    using Success = std::function<void(const std::string& path)>;
    static bool ShowLoadDialog(Success onSuccess, std::function<void()> onCancel = {},
                               const std::string& initialFolder = "",
                               const std::string& title = "Choose a file");
    static bool isOpen();
    static void Close();  // as Cancel

    // What the dialog shows of a folder under a filter (null: every file but the excluded):
    // sub-folders, then files; hidden entries (a leading '.') are left out. A folder that cannot
    // be read gives no entries and says why in error.
    static std::vector<FileBrowserEntry> List(const std::string& folder,
                                              const FileBrowserFilter* filter, std::string& error);
    // A file manager's order: ignoring case, runs of digits by their value ("2" before "10").
    static bool NaturalLess(const std::string& a, const std::string& b);
};

// Opens the dialog from a button (Open) and, on confirmation, writes the chosen file's name
// (with its extension), its full path and its folder into the three texts.
class FileBrowserTexts : public Component {
    JL_COMPONENT(FileBrowserTexts, Component)
    Text* FileName = nullptr;
    Text* FilePath = nullptr;
    Text* FileDir = nullptr;
    std::string title = "Choose a file";

    void Open();
};

}  // namespace jl
