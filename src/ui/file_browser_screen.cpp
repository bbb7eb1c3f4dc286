// The file browser's dialog: a screen of interface components built by code over everything
// else. The list shows a window of kRows entries that scrolls by whole rows (a drag, the wheel
// or the keys move the window), so no clipping is needed.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/user_folders.h"
#include "ui/file_browser_internal.h"
#include "platform/ui_build.h"

namespace jl {
namespace fs = std::filesystem;
using namespace ui_build;

namespace {

// Builds the dialog's controls once and from then on only refills them. OpenScreen creates the
// screen, Build makes the rows, crumbs and buttons, and changes of folder, filter, scroll or
// selection reach them through Refresh. Clicks arrive by methods bound by name, keys and the wheel
// through Update, drags through the list component. Confirming a file or cancelling clears
// g_screen first and then runs the caller's callback; the object goes later and gives the keyboard
// back in OnDestroy.
constexpr int kRows = 8;
constexpr float kPanelW = 1180, kPanelH = 660;
// The list ends at 274 + 894 = 1168, 12 short of the panel's right edge, just as the path bar
// does.
constexpr float kListX = 274, kListY = 132, kListW = 894, kRowH = 55;
constexpr float kBarX = 84, kBarW = kPanelW - 12 - kBarX;  // the path bar
constexpr int kCrumbs = 10;
constexpr float kCrumbFont = 24;
constexpr float kRepeatDelay = 0.4f, kRepeatEvery = 0.06f;  // held keys, unscaled seconds

const Color kRowOdd{1, 1, 1, 0.035f};
const Color kRowSelected{0.18f, 0.44f, 0.62f, 1};
const Color kFolderTint{0.95f, 0.76f, 0.31f, 1};
const Color kFileTint{0.8f, 0.85f, 0.9f, 1};

// Divides by 1000 until the value is below that or TB is reached: 1234567 becomes 1.234567 after
// two steps and reads "1.2 MB".
std::string SizeText(uint64_t bytes) {
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = static_cast<double>(bytes);
    int u = 0;
    while (v >= 1000 && u < 4) v /= 1000, ++u;
    return u == 0 ? fmt::format("{} B", bytes) : fmt::format("{:.1f} {}", v, units[u]);
}

// Opening an iterator tests both that the folder exists and that it may be read.
bool Readable(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    return !folder.empty() && !ec;
}

// Normalising keeps a trailing slash, and the parent of "/music/" is "/music", so Up would stay in
// place if the slash were not taken off. A lone "/" is kept.
std::string Clean(const std::string& folder) {
    std::string f = fs::path(folder).lexically_normal().string();
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

class FileBrowserScreen;

// The list's area: dragging it scrolls (the rows' buttons then get no click).
class FileBrowserList : public Component, public PointerHandler {
    JL_COMPONENT(FileBrowserList, Component)
    FileBrowserScreen* screen = nullptr;

    unsigned pointerEvents() const override { return kBeginDrag | kDrag | kEndDrag; }
    // A fraction left from the last drag must not count toward this one.
    void OnBeginDrag(PointerEventData&) override { m_rows = 0; }
    void OnDrag(PointerEventData& e) override;

private:
    float m_rows = 0;  // dragged distance not yet turned into whole rows
};

// One place in the window, not one entry: Build makes it once, and Refresh fills it with whichever
// entry has scrolled there.
struct Row {
    GameObject* object;
    Image* background;
    Image* icon;
    Text* name;
    Text* size;
};

// The dialog's state is one folder's entries and two indexes into them. The controls show what
// Refresh last wrote, so a method that changes this state has to end in a Refresh.
class FileBrowserScreen : public Component {
    JL_COMPONENT(FileBrowserScreen, Component)

    void Build(const std::string& title);
    void Open(const std::string& folder);
    void ScrollBy(int rows);

    // Bound to the dialog's own buttons.
    void Up() { Open(fs::path(m_folder).parent_path().string()); }
    void Cancel();
    void Confirm();
    void NextFilter();
    void RowClicked(int row);
    void LinkClicked(int link);
    void CrumbClicked(int crumb);

    FileBrowser::Success onSuccess;
    std::function<void()> onCancel;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    const FileBrowserFilter* Filter() const;
    void Relist();
    void Select(int index);
    void Finish(bool confirmed);
    void Refresh();
    void RefreshCrumbs();
    bool KeyRepeats(std::string_view key);

    std::string m_folder;
    std::vector<FileBrowserEntry> m_entries;
    std::string m_error;
    int m_filter = 0;  // == filters.size(): all files
    // Index of the entry in the top row, at most the entry count less kRows, and 0 when they all
    // fit.
    int m_scroll = 0;
    // Index into m_entries, -1 for none; scrolling can leave it outside the window.
    int m_selected = -1;
    // Set when the dialog ends. The object lives on until its destruction is carried out, and
    // Update must do nothing in between.
    bool m_finished = false;
    std::vector<file_browser::QuickLink> m_links;
    // The folder behind each shown crumb, in the order of the crumb buttons, so CrumbClicked can
    // use its number directly.
    std::vector<std::string> m_crumbFolders;
    std::string m_repeatKey;
    float m_repeatAt = 0;

    Row m_rows[kRows] = {};
    GameObject* m_crumbs[kCrumbs] = {};
    Text* m_crumbLabels[kCrumbs] = {};
    GameObject* m_separators[kCrumbs] = {};
    Text* m_message = nullptr;
    Text* m_filterLabel = nullptr;
    Text* m_choice = nullptr;
    Button* m_select = nullptr;
    RectTransform* m_thumb = nullptr;
    GameObject* m_track = nullptr;
};

// The open dialog, emptied as soon as it finishes and not only when its object goes.
Weak<FileBrowserScreen> g_screen;

void FileBrowserList::OnDrag(PointerEventData& e) {
    if (!screen) return;
    const RectTransform* r = GetComponent<RectTransform>();
    // At scale 2 a row is 110 high on the screen, so a move of 165 adds 1.5 rows.
    const float scale = r && r->canvas() ? r->canvas()->scaleFactor() : 1;
    m_rows += e.delta.y / (kRowH * scale);  // the content follows the finger: up shows more
    // The cast cuts toward zero both ways: 1.5 scrolls one row and keeps 0.5 for the next event,
    // -1.5 scrolls one back and keeps -0.5. Without the kept rest a slow drag would never move the
    // list.
    const int whole = static_cast<int>(m_rows);
    if (whole != 0) {
        screen->ScrollBy(whole);
        m_rows -= static_cast<float>(whole);
    }
}

void FileBrowserList::Reflect(TypeBuilder<FileBrowserList>&) {}

const FileBrowserFilter* FileBrowserScreen::Filter() const {
    // The result points into the live configuration's vector, so it must not be kept past a change
    // of the filters.
    const auto& filters = file_browser::config().filters;
    return m_filter < static_cast<int>(filters.size()) ? &filters[m_filter] : nullptr;
}

void FileBrowserScreen::Build(const std::string& title) {
    const auto& cfg = file_browser::config();
    // Without filters, 0 equals filters.size(), which Filter takes as all files.
    m_filter = cfg.filters.empty() ? 0 : std::clamp(cfg.defaultFilter, 0, int(cfg.filters.size()) - 1);
    m_links = file_browser::QuickLinks();
    GameObject& self = gameObject();

    Transform& p = *BuildDialog(self, kPanelW, kPanelH, title, "Cancel").panel;
    IconButton(p, self, "Up", "ui/media/up", 12, 70, 60, 52);
    GameObject* bar = Box(p, "PathBar", kBarX, 70, kBarW, 52);
    AddImage(*bar, {0, 0, 0, 0.3f});
    for (int i = 0; i < kCrumbs; ++i) {
        m_separators[i] = Box(bar->transform(), "Separator", 0, 0, 18, 52);
        AddText(*m_separators[i], "›", kCrumbFont, TextAlign::MiddleCenter, kDimColor);
        m_crumbs[i] = Box(bar->transform(), "Crumb", 0, 4, 10, 44);
        AddImage(*m_crumbs[i], {1, 1, 1, 0.06f}, "hud/button", true);
        // The number is a place in the bar, not a folder; RefreshCrumbs decides which folder
        // stands there.
        AddButton(*m_crumbs[i], self, "CrumbClicked", i);
        m_crumbLabels[i] =
            AddText(*Fill(m_crumbs[i]->transform(), "Label"), "", kCrumbFont, TextAlign::MiddleCenter);
    }

    AddText(*Box(p, "Places", 24, kListY, 220, 36), "Places", 22, TextAlign::MiddleLeft, kDimColor);
    for (size_t i = 0; i < m_links.size() && i < 8; ++i) {
        GameObject* link = Box(p, "Link", 12, kListY + 40 + i * 54, 248, 50);
        AddImage(*link, {1, 1, 1, 0.05f}, "hud/button", true);
        AddButton(*link, self, "LinkClicked", static_cast<int>(i));
        Image* icon = AddImage(*Box(link->transform(), "Icon", 12, 9, 32, 32), Color(1));
        icon->sprite = m_links[i].icon ? m_links[i].icon : Assets::Load<Texture>("ui/media/folder");
        AddText(*Box(link->transform(), "Name", 56, 0, 184, 50),
                Ellipsize(m_links[i].name, 24, 184), 24, TextAlign::MiddleLeft);
    }

    GameObject* list = Box(p, "List", kListX, kListY, kListW, kRows * kRowH);
    AddImage(*list, {0, 0, 0, 0.22f}, "", true);
    list->AddComponent<FileBrowserList>()->screen = this;
    for (int i = 0; i < kRows; ++i) {
        Row& r = m_rows[i];
        r.object = Box(list->transform(), "Row", 0, i * kRowH, kListW - 16, kRowH);
        r.background = AddImage(*r.object, kRowOdd, "", true);
        AddButton(*r.object, self, "RowClicked", i);
        r.icon = AddImage(*Box(r.object->transform(), "Icon", 14, 9, 36, 36), Color(1));
        r.name = AddText(*Box(r.object->transform(), "Name", 64, 0, kListW - 250, kRowH), "", 26,
                         TextAlign::MiddleLeft);
        r.size = AddText(*Box(r.object->transform(), "Size", kListW - 180, 0, 150, kRowH), "", 22,
                         TextAlign::MiddleRight, kDimColor);
    }
    m_message = AddText(*Box(list->transform(), "Message", 40, 0, kListW - 80, kRows * kRowH), "",
                        26, TextAlign::MiddleCenter, kDimColor);
    m_track = Box(list->transform(), "Scrollbar", kListW - 12, 4, 8, kRows * kRowH - 8);
    AddImage(*m_track, {1, 1, 1, 0.08f}, "ui/slider_track");
    GameObject* thumb = Box(m_track->transform(), "Thumb", 0, 0, 8, 40);
    AddImage(*thumb, {1, 1, 1, 0.45f}, "ui/slider_track");
    m_thumb = thumb->GetComponent<RectTransform>();

    const float bottom = kPanelH - 72;
    GameObject* filter = TextButton(p, self, "NextFilter", "", 12, bottom, 300, 60);
    m_filterLabel = filter->GetComponentInChildren<Text>(true);
    m_filterLabel->fontSize = 24;
    filter->GetComponent<Button>()->interactable =
        cfg.filters.size() + (cfg.showAllFiles ? 1 : 0) > 1;  // a lone filter is only shown
    m_choice = AddText(*Box(p, "Choice", 330, bottom, 440, 60), "", 24, TextAlign::MiddleLeft);
    TextButton(p, self, "Cancel", "Cancel", 790, bottom, 180, 60);
    GameObject* select =
        TextButton(p, self, "Confirm", "Select", 984, bottom, 184, 60, {0.18f, 0.56f, 0.31f, 1});
    m_select = select->GetComponent<Button>();
    select->GetComponentInChildren<Text>(true)->bold = true;
}

// The argument may refer to an element of m_crumbFolders, which the refresh rebuilds, so it is
// read before Relist and not after.
void FileBrowserScreen::Open(const std::string& folder) {
    // The parent of a relative path with one part is empty, and Up then lands at the root.
    m_folder = Clean(folder.empty() ? "/" : folder);
    m_scroll = 0;
    m_selected = -1;
    Relist();
}

void FileBrowserScreen::Relist() {
    m_entries = FileBrowser::List(m_folder, Filter(), m_error);
    // A shorter list may end above the old position: 20 entries allow a scroll of 12, 10 entries
    // only 2.
    m_scroll = std::min(m_scroll, std::max(0, int(m_entries.size()) - kRows));
    Refresh();
}

// Moves only the window; the selection stays on its entry even when that goes out of sight.
void FileBrowserScreen::ScrollBy(int rows) {
    const int most = std::max(0, static_cast<int>(m_entries.size()) - kRows);
    m_scroll = std::clamp(m_scroll + rows, 0, most);
    Refresh();
}

void FileBrowserScreen::Select(int index) {
    if (m_entries.empty()) return;
    m_selected = std::clamp(index, 0, static_cast<int>(m_entries.size()) - 1);
    if (m_selected < m_scroll) m_scroll = m_selected;
    // Moves the window just far enough: at scroll 0, choosing entry 8 gives 8 - 8 + 1 = 1, which
    // puts it in the bottom row.
    if (m_selected >= m_scroll + kRows) m_scroll = m_selected - kRows + 1;
    Refresh();
}

void FileBrowserScreen::RowClicked(int row) {
    // A button knows only its place in the window: row 2 at scroll 5 is entry 7.
    const int index = m_scroll + row;
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    if (m_entries[index].folder) return Open((fs::path(m_folder) / m_entries[index].name).string());
    if (m_selected == index) return Confirm();  // a second tap on the chosen file
    Select(index);
}

void FileBrowserScreen::LinkClicked(int link) {
    if (link >= 0 && link < static_cast<int>(m_links.size())) Open(m_links[link].folder);
}

void FileBrowserScreen::CrumbClicked(int crumb) {
    if (crumb >= 0 && crumb < static_cast<int>(m_crumbFolders.size()))
        Open(m_crumbFolders[crumb]);
}

void FileBrowserScreen::NextFilter() {
    // Two filters and "All files" make 3, so m_filter runs 0, 1, 2, 0, and the 2 equals
    // filters.size(), which stands for all files.
    const int count = static_cast<int>(file_browser::config().filters.size()) +
                      (file_browser::config().showAllFiles ? 1 : 0);
    if (count <= 1) return;
    m_filter = (m_filter + 1) % count;
    // The old index would point at some other entry of the new list.
    m_selected = -1;
    Relist();
}

// The return key can also come here with a folder selected, which is then entered; the Select
// button is active only for a file.
void FileBrowserScreen::Confirm() {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_entries.size())) return;
    const FileBrowserEntry& e = m_entries[m_selected];
    if (e.folder) return Open((fs::path(m_folder) / e.name).string());
    file_browser::config().lastFolder = m_folder;
    const std::string path = (fs::path(m_folder) / e.name).string();
    // The path and the callback are held in locals and the callback runs last, so it depends on
    // nothing in this screen. It may open a new dialog at once, because Finish has already emptied
    // g_screen.
    FileBrowser::Success done = std::move(onSuccess);
    Finish(true);
    if (done) done(path);
}

void FileBrowserScreen::Cancel() {
    std::function<void()> done = std::move(onCancel);
    Finish(false);
    if (done) done();
}

void FileBrowserScreen::Finish(bool) {
    if (m_finished) return;
    m_finished = true;
    g_screen = nullptr;
    Destroy(&gameObject());  // the keyboard is given back when it goes, after this frame's keys
}

void FileBrowserScreen::OnDestroy() {
    // Pairs with the TakeKeyboard in OpenScreen.
    UI::ReleaseKeyboard();
    // The callback may have opened the next dialog by now, and that one's reference has to stay.
    if (g_screen.get() == this) g_screen = nullptr;
}

// A press at 10.0 s returns true at once, and the held key does so again from 10.4 s and then
// about every 0.06 s. Only the key pressed last repeats: pressing "up" while "down" is held stops
// "down" until it is pressed anew.
bool FileBrowserScreen::KeyRepeats(std::string_view key) {
    const float now = Time::unscaledTime();
    if (Input::GetKeyDown(key)) {
        m_repeatKey = key;
        m_repeatAt = now + kRepeatDelay;
        return true;
    }
    if (m_repeatKey == key && Input::GetKey(key) && now >= m_repeatAt) {
        // Counted from now and not from the time that was due, so a long frame gives one step and
        // no burst.
        m_repeatAt = now + kRepeatEvery;
        return true;
    }
    return false;
}

void FileBrowserScreen::Update() {
    if (m_finished) return;
    // The keys that can replace the list return at once, so this still fits the entries when "end"
    // uses it.
    const int last = static_cast<int>(m_entries.size()) - 1;
    if (Input::GetKeyDown("escape")) return Cancel();
    if (Input::GetKeyDown("return") || Input::GetKeyDown("enter")) return Confirm();
    if (Input::GetKeyDown("backspace")) return Up();
    // Without a selection, both arrows start at the top visible row.
    if (KeyRepeats("down")) Select(m_selected < 0 ? m_scroll : m_selected + 1);
    if (KeyRepeats("up")) Select(m_selected < 0 ? m_scroll : m_selected - 1);
    // Without a selection, paging counts from entry 0: page down asks for 8 and page up for -8,
    // which Select brings back to 0.
    if (KeyRepeats("page down")) Select(std::max(m_selected, 0) + kRows);
    if (KeyRepeats("page up")) Select(std::max(m_selected, 0) - kRows);
    if (Input::GetKeyDown("home")) Select(0);
    if (Input::GetKeyDown("end")) Select(last);
    const float wheel = Input::mouseScrollDelta().y;
    if (wheel != 0) ScrollBy(-static_cast<int>(std::lround(wheel * 3)));  // three rows a notch
}

void FileBrowserScreen::Refresh() {
    const int count = static_cast<int>(m_entries.size());
    for (int i = 0; i < kRows; ++i) {
        Row& r = m_rows[i];
        const int index = m_scroll + i;
        r.object->SetActive(index < count);
        if (index >= count) continue;
        const FileBrowserEntry& e = m_entries[index];
        // Stripes go by the entry's number and not the row's, so they move along with the list.
        r.background->color = index == m_selected ? kRowSelected : (index % 2 ? kRowOdd : Color(0));
        r.icon->sprite = Assets::Load<Texture>(e.folder ? "ui/media/folder" : "ui/media/file");
        r.icon->color = e.folder ? kFolderTint : kFileTint;
        r.name->text = Ellipsize(e.name, r.name->fontSize, kListW - 250);
        r.size->text = e.folder ? "" : SizeText(e.size);
    }
    const FileBrowserFilter* filter = Filter();
    // The error is tested first, because List returns no entries with one and the folder would
    // otherwise read as empty.
    if (!m_error.empty())
        m_message->text = "This folder cannot be opened:\n" + m_error;
    else if (count == 0)
        m_message->text = filter ? "No " + filter->name + " files here" : "This folder is empty";
    else
        m_message->text.clear();

    m_track->SetActive(count > kRows);
    if (count > kRows) {
        const float track = kRows * kRowH - 8;
        // The track is 8 * 55 - 8 = 432 long. With 16 entries the thumb takes half, 216; with 200
        // it would be about 17, so 36 keeps it visible.
        const float h = std::max(36.0f, track * kRows / count);
        m_thumb->sizeDelta.y = h;
        // With 16 entries at the last scroll, 8, this is -(432 - 216) * 8 / 8 = -216, the lower
        // end of the track. The count is above kRows here, so the divisor is at least 1.
        m_thumb->anchoredPosition.y = -(track - h) * m_scroll / (count - kRows);
    }
    if (filter) {
        std::string exts;
        for (const std::string& e : filter->extensions) exts += (exts.empty() ? "" : " ") + e;
        m_filterLabel->text = Ellipsize(filter->name + " (" + exts + ")", 24, 280);
    } else {
        m_filterLabel->text = "All files";
    }
    const bool file = m_selected >= 0 && m_selected < count && !m_entries[m_selected].folder;
    m_choice->text = file ? Ellipsize(m_entries[m_selected].name, 24, 440) : "Tap a file to choose it";
    m_choice->color = file ? Color(1) : kDimColor;
    m_select->interactable = file;
    RefreshCrumbs();
}

// The path bar shows the folder's parts, the last ones when they do not all fit, "…" first.
void FileBrowserScreen::RefreshCrumbs() {
    std::vector<std::pair<std::string, std::string>> parts;  // label, folder
    fs::path at;
    // "/home/me" gives "/", "/home" and "/home/me", each part paired with the folder that a tap on
    // it opens.
    for (const fs::path& part : fs::path(m_folder)) {
        at /= part;
        parts.emplace_back(part == "/" ? "/" : part.string(), at.string());
    }
    auto width = [](const std::string& label) {
        return std::min(Draw2D::MeasureText(label, kCrumbFont).x + 28, 260.0f);
    };
    float used = 0;
    // Counts back from the folder itself, taking at most nine parts and leaving 80 of the bar for
    // the "…" crumb.
    size_t first = parts.size();
    while (first > 0 && parts.size() - first < kCrumbs - 1 &&
           used + width(parts[first - 1].first) + 18 <= kBarW - 80)
        used += width(parts[--first].first) + 18;
    if (first == parts.size() && first > 0) --first;  // the folder itself always shows
    // With 12 short parts the loop stops at first = 3; part 2 is relabelled "…" and shown in
    // front, ten crumbs in all. It keeps its own folder, so a tap on it opens the nearest hidden
    // parent.
    if (first > 0) parts[first - 1].first = "…";
    if (first > 0) --first;
    m_crumbFolders.clear();
    float x = 8;
    for (int i = 0; i < kCrumbs; ++i) {
        const size_t k = first + static_cast<size_t>(i);
        const bool shown = k < parts.size();
        m_crumbs[i]->SetActive(shown);
        m_separators[i]->SetActive(shown && i > 0);
        if (!shown) continue;
        if (i > 0) {
            m_separators[i]->GetComponent<RectTransform>()->anchoredPosition.x = x;
            x += 18;
        }
        const float w = width(parts[k].first);
        auto* r = m_crumbs[i]->GetComponent<RectTransform>();
        r->anchoredPosition.x = x;
        r->sizeDelta.x = w;
        m_crumbLabels[i]->text = Ellipsize(parts[k].first, kCrumbFont, w - 16);
        m_crumbFolders.push_back(parts[k].second);
        x += w;
    }
}

// The buttons made in Build name their methods by text, so a name changed here has to change there
// too.
void FileBrowserScreen::Reflect(TypeBuilder<FileBrowserScreen>& b) {
    b.Method("Up", &FileBrowserScreen::Up)
        .Method("Cancel", &FileBrowserScreen::Cancel)
        .Method("Confirm", &FileBrowserScreen::Confirm)
        .Method("NextFilter", &FileBrowserScreen::NextFilter)
        .Method("RowClicked", &FileBrowserScreen::RowClicked)
        .Method("LinkClicked", &FileBrowserScreen::LinkClicked)
        .Method("CrumbClicked", &FileBrowserScreen::CrumbClicked);
}

// Takes the first of these that can be read, so a wanted folder that is empty text or has been
// removed falls through to the last confirmed one and then to the user's folders.
std::string StartFolder(const std::string& wanted) {
    for (const std::string& f : {wanted, file_browser::config().lastFolder,
                                 UserFolderPath(UserFolder::Music), UserFolderPath(UserFolder::Home)})
        if (Readable(f)) return f;
    return "/";
}

}  // namespace
}  // namespace jl

JL_REGISTER(jl::FileBrowserList)
JL_REGISTER(jl::FileBrowserScreen)

namespace jl::file_browser {

bool OpenScreen(FileBrowser::Success onSuccess, std::function<void()> onCancel,
                const std::string& folder, const std::string& title) {
    if (ScreenOpen()) return false;
    GameObject* root = GameObject::Create("FileBrowser");
    root->SetActive(false);  // filled before its first callback
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 9000;
    auto* screen = root->AddComponent<FileBrowserScreen>();
    screen->onSuccess = std::move(onSuccess);
    screen->onCancel = std::move(onCancel);
    // Build has to come before Open, which ends in a Refresh that writes to the controls.
    screen->Build(title);
    screen->Open(StartFolder(folder));
    UI::TakeKeyboard();
    g_screen = screen;
    root->SetActive(true);
    return true;
}

bool ScreenOpen() {
    return Engine::HasCurrent() && g_screen.get() != nullptr;
}

void CloseScreen() {
    // Goes through Cancel, so the keyboard and g_screen are given up in the same way as when the
    // user cancels.
    if (FileBrowserScreen* s = ScreenOpen() ? g_screen.get() : nullptr) s->Cancel();
}

}  // namespace jl::file_browser
