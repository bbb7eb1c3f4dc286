// The file browser's configuration, its folder listing and order, and the three-text opener.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/reflect.h"
#include "platform/user_folders.h"
#include "ui/file_browser_internal.h"

namespace jl {
namespace fs = std::filesystem;

namespace UI {
namespace {
// Keeps one shared configuration for the file browser and turns a folder into the ordered list its
// dialog shows. The setters store filters and exclusions with their extensions already in lower
// case, so listing and choosing a default can compare plain strings. Opening and closing are
// passed on to the screen's functions, and FileBrowserTexts uses them to write a chosen path into
// up to three texts. The counter below is separate state: whoever takes the keyboard has to
// release it once.
int g_keyboardTakers = 0;
}
bool KeyboardTaken() {
    return g_keyboardTakers > 0;
}
// A count and not a flag, because takers can overlap: a dialog opened from another one's callback
// takes the keyboard before the first gives it back.
void TakeKeyboard() {
    ++g_keyboardTakers;
}
void ReleaseKeyboard() {
    // Held at zero, so a release without a take cannot leave a negative count that would swallow
    // the next take.
    g_keyboardTakers = std::max(0, g_keyboardTakers - 1);
}
}  // namespace UI

namespace file_browser {

Config& config() {
    static Config c;
    return c;
}

std::string LowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    // tolower is undefined for most negative values, so a char is made unsigned first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::vector<QuickLink> QuickLinks() {
    std::vector<QuickLink> links;
    // The desktop's folders and the configured links both pass through here. A folder that is
    // gone, or already listed under another spelling, is left out, and the first one added keeps
    // its name and icon.
    auto add = [&](const std::string& name, const std::string& folder, Texture* icon) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return;
        for (const QuickLink& l : links)
            if (fs::equivalent(l.folder, folder, ec)) return;
        links.push_back({name, folder, icon});
    };
    add("Music", UserFolderPath(UserFolder::Music), Assets::Load<Texture>("ui/media/music"));
    add("Videos", UserFolderPath(UserFolder::Videos), Assets::Load<Texture>("ui/media/video"));
    add("Pictures", UserFolderPath(UserFolder::Pictures),
        Assets::Load<Texture>("ui/media/picture"));
    add("Home", UserFolderPath(UserFolder::Home), Assets::Load<Texture>("ui/media/home"));
    for (const QuickLink& l : config().links) add(l.name, l.folder, l.icon);
    return links;
}

}  // namespace file_browser

using file_browser::config;

void FileBrowser::SetFilters(bool showAllFiles, std::vector<FileBrowserFilter> filters) {
    // Extensions have to come with their dot: "*.MP3" becomes ".mp3", while "MP3" becomes empty
    // text.
    for (FileBrowserFilter& f : filters)
        for (std::string& e : f.extensions) e = file_browser::LowerExtension(e);
    config().filters = std::move(filters);
    config().showAllFiles = showAllFiles;
    // The old index could point past the new filters, so a default has to be chosen after this
    // call.
    config().defaultFilter = 0;
}

bool FileBrowser::SetDefaultFilter(const std::string& extension) {
    const std::string ext = file_browser::LowerExtension(extension);
    const auto& filters = config().filters;
    for (size_t i = 0; i < filters.size(); ++i)
        if (std::find(filters[i].extensions.begin(), filters[i].extensions.end(), ext) !=
            filters[i].extensions.end()) {
            config().defaultFilter = static_cast<int>(i);
            return true;
        }
    return false;
}

void FileBrowser::SetExcludedExtensions(std::vector<std::string> extensions) {
    for (std::string& e : extensions) e = file_browser::LowerExtension(e);
    config().excluded = std::move(extensions);
}

bool FileBrowser::AddQuickLink(const std::string& name, const std::string& folder,
                               Texture* icon) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    // Only the same spelling is refused here; QuickLinks later drops links that reach one folder
    // by different paths.
    for (const file_browser::QuickLink& l : config().links)
        if (l.folder == folder) return false;
    config().links.push_back({name, folder, icon});
    return true;
}

void FileBrowser::ResetConfiguration() {
    config() = {};
}

bool FileBrowser::ShowLoadDialog(Success onSuccess, std::function<void()> onCancel,
                                 const std::string& initialFolder, const std::string& title) {
    return file_browser::OpenScreen(std::move(onSuccess), std::move(onCancel), initialFolder,
                                    title);
}

bool FileBrowser::isOpen() {
    return file_browser::ScreenOpen();
}

void FileBrowser::Close() {
    // Counts as a cancel, so the caller's onCancel runs.
    file_browser::CloseScreen();
}

// Walks both names together, comparing runs of digits as numbers and other characters without
// case. "track2" comes before "track10", one significant digit against two.
bool FileBrowser::NaturalLess(const std::string& a, const std::string& b) {
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Whole runs of digits compare by value: fewer significant digits is smaller.
            size_t ia = i, jb = j;
            while (ia < a.size() && a[ia] == '0') ++ia;
            while (jb < b.size() && b[jb] == '0') ++jb;
            size_t ea = ia, eb = jb;
            while (ea < a.size() && digit(a[ea])) ++ea;
            while (eb < b.size() && digit(b[eb])) ++eb;
            if (ea - ia != eb - jb) return ea - ia < eb - jb;
            // Both runs now have the same length and no leading zeros, so text order is number
            // order, and no number is too long to compare.
            const int c = a.compare(ia, ea - ia, b, jb, eb - jb);
            if (c != 0) return c < 0;
            i = ea;
            j = eb;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // names that differ only in case or leading zeros keep a fixed order
}

std::vector<FileBrowserEntry> FileBrowser::List(const std::string& folder,
                                                const FileBrowserFilter* filter,
                                                std::string& error) {
    error.clear();
    std::vector<FileBrowserEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A code of its own, so that an entry whose kind cannot be read is skipped and does not
        // end the listing.
        std::error_code kind;
        FileBrowserEntry e{name, it->is_directory(kind), 0};
        if (!e.folder) {
            if (!it->is_regular_file(kind)) continue;  // sockets, pipes, broken links
            const std::string ext = file_browser::LowerExtension(name);
            // Exclusions win over the filter, and neither applies to folders.
            const auto& excluded = config().excluded;
            if (std::find(excluded.begin(), excluded.end(), ext) != excluded.end()) continue;
            if (filter && std::find(filter->extensions.begin(), filter->extensions.end(), ext) ==
                              filter->extensions.end())
                continue;
            e.size = it->file_size(kind);
        }
        entries.push_back(std::move(e));
    }
    if (ec) {
        error = ec.message();
        // A listing that broke off halfway is dropped, so entries and an error are never returned
        // together.
        entries.clear();
        return entries;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.folder != b.folder) return a.folder;
        return NaturalLess(a.name, b.name);
    });
    return entries;
}

// --- FileBrowserTexts ---

void FileBrowserTexts::Open() {
    // The dialog may outlast this component, so the callback holds a weak reference and does
    // nothing once the component is gone.
    const Weak<FileBrowserTexts> self(this);
    std::string start = FileDir ? FileDir->text : "";
    FileBrowser::ShowLoadDialog(
        [self](const std::string& path) {
            FileBrowserTexts* t = self.get();
            if (!t) return;
            const fs::path p(path);
            // Each text is optional. For "/music/a.mp3" they get "a.mp3", the whole path and
            // "/music", which is where the next Open asks to start.
            if (t->FileName) t->FileName->text = p.filename().string();
            if (t->FilePath) t->FilePath->text = path;
            if (t->FileDir) t->FileDir->text = p.parent_path().string();
        },
        {}, start, title);
}

void FileBrowserTexts::Reflect(TypeBuilder<FileBrowserTexts>& b) {
    b.Field("FileName", &FileBrowserTexts::FileName)
        .Field("FilePath", &FileBrowserTexts::FilePath)
        .Field("FileDir", &FileBrowserTexts::FileDir)
        .Field("title", &FileBrowserTexts::title);
    b.Method("Open", &FileBrowserTexts::Open);
}
JL_REGISTER(FileBrowserTexts)

}  // namespace jl
