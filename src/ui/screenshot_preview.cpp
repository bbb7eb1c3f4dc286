// The screenshot saver's preview screen: a page of thumbnails of the album's ".jpg" pictures,
// newest first, decoded on the saver's worker; a tapped one is shown large. Keys: Left/Right page
// or step, Escape goes back or closes.
#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screenshot_saver.h"
#include "ui/file_browser_internal.h"
#include "platform/ui_build.h"

namespace jl {
namespace fs = std::filesystem;
using namespace ui_build;

namespace {

constexpr int kColumns = 4, kPageRows = 2, kPerPage = kColumns * kPageRows;
constexpr float kPanelW = 1180, kPanelH = 660;
constexpr float kTileW = 270, kTileH = 190, kThumbH = 152;

// Files whose type cannot be read are skipped, and a folder that cannot be opened gives an empty
// list. The order returned here is the one used by paging and stepping.
std::vector<std::string> PicturesIn(const std::string& folder) {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so trouble with one file does not end the loop over the folder.
        std::error_code e;
        if (!it->is_regular_file(e) || file_browser::LowerExtension(it->path().string()) != ".jpg")
            continue;
        found.emplace_back(it->last_write_time(e), it->path().string());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Files with equal times are ordered by path, descending, so the order is the same on each
        // run.
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

// Has two views in one panel, the grid and the large viewer, of which ShowPage and ShowLarge
// activate one and hide the other. m_large records which is showing, and the keys and Back act on
// it. The buttons reach the public methods by name through Reflect.
class ScreenshotPreview : public Component {
    JL_COMPONENT(ScreenshotPreview, Component)

    void Build(const std::string& folder);
    void Close();
    void OpenTile(int tile);
    void PageBy(int pages);
    void StepBy(int pictures);
    void Back();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // A fixed slot of the grid, reused on every page; the objects are made once in Build and only
    // their contents change.
    struct Tile {
        GameObject* object;
        Image* picture;
        Text* label;
        std::string path;
        std::shared_ptr<PictureLoad> load;
    };
    void ShowPage();
    void ShowLarge(int index);

    std::string m_folder;
    std::vector<std::string> m_pictures;
    int m_page = 0;
    int m_large = -1;  // the picture shown large, -1 for the grid
    bool m_closed = false;
    Tile m_tiles[kPerPage] = {};
    // Owns the thumbnails that the sprites point to by raw pointer. Entries stay until the preview
    // is destroyed, so paging back needs no new decode for them.
    std::map<std::string, std::unique_ptr<Texture>> m_thumbs;  // by path
    std::unique_ptr<Texture> m_big;
    std::shared_ptr<PictureLoad> m_bigLoad;
    Text* m_title = nullptr;
    Text* m_pageLabel = nullptr;
    Text* m_empty = nullptr;
    GameObject* m_grid = nullptr;
    GameObject* m_pageButtons[2] = {};
    GameObject* m_viewer = nullptr;
    Image* m_bigPicture = nullptr;
    Text* m_bigLabel = nullptr;
};

// The one open preview, if there is one; ShowPreview uses it to avoid opening a second.
Weak<ScreenshotPreview> g_preview;

// Creates all widgets once, then fills them through ShowPage, which has to come last because it
// uses nearly all of them.
void ScreenshotPreview::Build(const std::string& folder) {
    m_folder = folder;
    m_pictures = PicturesIn(folder);
    GameObject& self = gameObject();
    const Dialog dialog = BuildDialog(self, kPanelW, kPanelH, "", "Close");
    Transform& p = *dialog.panel;
    m_title = dialog.title;

    // The grid and the viewer take up the same area below the title bar, 70 units down.
    m_grid = Box(p, "Grid", 0, 70, kPanelW, kPanelH - 70);
    for (int i = 0; i < kPerPage; ++i) {
        Tile& t = m_tiles[i];
        // Tile 5 is in column 1, row 1: x = 28 + 288 = 316 and y = 8 + 206 = 214. Four columns end
        // at 1162, within the panel's 1180.
        const float x = 28 + (i % kColumns) * (kTileW + 18), y = 8 + (i / kColumns) * (kTileH + 16);
        t.object = Box(m_grid->transform(), "Tile", x, y, kTileW, kTileH);
        AddImage(*t.object, {1, 1, 1, 0.05f}, "hud/button", true);
        // The argument is the slot, not the picture, since a slot shows another picture on each
        // page; OpenTile adds the page's offset.
        AddButton(*t.object, self, "OpenTile", i);
        t.picture = AddImage(*Box(t.object->transform(), "Picture", 6, 6, kTileW - 12, kThumbH - 6),
                             {1, 1, 1, 1});
        t.picture->preserveAspect = true;
        t.label = AddText(*Box(t.object->transform(), "Name", 8, kThumbH, kTileW - 16, 36), "", 18,
                          TextAlign::MiddleCenter, kDimColor);
    }
    m_empty = AddText(*Box(m_grid->transform(), "Empty", 40, 120, kPanelW - 80, 160),
                      "No pictures yet.\nTake one with the camera button.", 28,
                      TextAlign::MiddleCenter, kDimColor);
    m_pageButtons[0] = IconButton(m_grid->transform(), self, "PageBy", "ui/media/previous", 28,
                                  kPanelH - 150, 60, 56, -1);
    m_pageButtons[1] = IconButton(m_grid->transform(), self, "PageBy", "ui/media/next",
                                  kPanelW - 88, kPanelH - 150, 60, 56, 1);
    m_pageLabel = AddText(*Box(m_grid->transform(), "Page", 200, kPanelH - 150, kPanelW - 400, 56),
                          "", 24, TextAlign::MiddleCenter, kDimColor);

    m_viewer = Box(p, "Viewer", 0, 70, kPanelW, kPanelH - 70);
    m_bigPicture = AddImage(*Box(m_viewer->transform(), "Picture", 100, 0, kPanelW - 200, 500),
                            Color(1));
    m_bigPicture->preserveAspect = true;
    m_bigLabel = AddText(*Box(m_viewer->transform(), "Name", 200, 510, kPanelW - 400, 56), "", 24,
                         TextAlign::MiddleCenter, kDimColor);
    IconButton(m_viewer->transform(), self, "StepBy", "ui/media/previous", 24, 220, 60, 56, -1);
    IconButton(m_viewer->transform(), self, "StepBy", "ui/media/next", kPanelW - 84, 220, 60, 56, 1);
    TextButton(m_viewer->transform(), self, "Back", "Back", 28, 510, 150, 56);
    ShowPage();
}

// Shows the grid at m_page and is also the way back from the large picture.
void ScreenshotPreview::ShowPage() {
    m_large = -1;
    m_viewer->SetActive(false);
    m_grid->SetActive(true);
    const int count = static_cast<int>(m_pictures.size());
    // Rounds up, so 17 pictures make (17 + 7) / 8 = 3 pages. An empty folder still counts as one
    // page, which keeps the clamp's upper bound at 0 or more.
    const int pages = std::max(1, (count + kPerPage - 1) / kPerPage);
    // PageBy adds to the page unchecked; this is where going past either end is held back.
    m_page = std::clamp(m_page, 0, pages - 1);
    m_title->text = fmt::format("{} · {} picture{}", fs::path(m_folder).filename().string(), count,
                                count == 1 ? "" : "s");
    m_pageLabel->text = pages > 1 ? fmt::format("Page {} of {}", m_page + 1, pages) : "";
    for (GameObject* b : m_pageButtons) b->SetActive(pages > 1);
    m_empty->gameObject().SetActive(count == 0);
    for (int i = 0; i < kPerPage; ++i) {
        Tile& t = m_tiles[i];
        const int index = m_page * kPerPage + i;
        // The last page may have fewer pictures than slots, and the spare tiles are hidden.
        t.object->SetActive(index < count);
        if (index >= count) continue;
        t.path = m_pictures[index];
        t.label->text = Ellipsize(fs::path(t.path).filename().string(), 18, kTileW - 16);
        auto known = m_thumbs.find(t.path);
        t.picture->sprite = known != m_thumbs.end() ? known->second.get() : nullptr;
        // Without a sprite the image would be a solid white block, so it is drawn faintly.
        t.picture->color = t.picture->sprite ? Color(1) : Color(1, 1, 1, 0.08f);
        if (!t.picture->sprite && !t.load)
            t.load = LoadPictureAsync(t.path, static_cast<int>(kTileW), static_cast<int>(kThumbH));
    }
}

void ScreenshotPreview::ShowLarge(int index) {
    const int count = static_cast<int>(m_pictures.size());
    if (count == 0) return;
    // Wraps round at both ends, unlike the pages. With 5 pictures, -1 gives (-1 + 5) % 5 = 4 and 5
    // gives 0; the added count is needed because % keeps the sign in C++.
    m_large = (index % count + count) % count;
    m_grid->SetActive(false);
    m_viewer->SetActive(true);
    const std::string& path = m_pictures[m_large];
    m_bigLabel->text = Ellipsize(fs::path(path).filename().string(), 24, kPanelW - 400);
    auto known = m_thumbs.find(path);
    m_bigPicture->sprite = known != m_thumbs.end() ? known->second.get() : nullptr;  // until sharp
    // Freed only after the sprite has been pointed elsewhere, as the sprite may have been using
    // this texture.
    m_big.reset();
    // Replacing the load drops the one for the picture before, so a late result of that cannot
    // appear under the new name.
    m_bigLoad = LoadPictureAsync(path, 1920, 1080);
}

// Polls the loads, because finished textures are handed over here on the frame loop, then handles
// the keys.
void ScreenshotPreview::Update() {
    for (Tile& t : m_tiles) {
        if (!t.load || !t.load->isDone()) continue;
        std::unique_ptr<Texture> thumb = t.load->Take();
        t.load.reset();
        if (!thumb) {
            t.label->text = "cannot be shown";
            continue;
        }
        // The sprite does not own the texture. Moving the unique_ptr into the map below leaves the
        // texture's address unchanged, so this pointer stays good.
        t.picture->sprite = thumb.get();
        t.picture->color = Color(1);
        m_thumbs[t.path] = std::move(thumb);
    }
    if (m_bigLoad && m_bigLoad->isDone()) {
        m_big = m_bigLoad->Take();
        m_bigLoad.reset();
        // If the full picture cannot be loaded, the thumbnail put there by ShowLarge stays, if
        // there was one.
        if (m_big) m_bigPicture->sprite = m_big.get();
    }
    // Returns at once because Back may have closed the preview.
    if (Input::GetKeyDown("escape")) return Back();
    if (Input::GetKeyDown("left")) m_large < 0 ? PageBy(-1) : StepBy(-1);
    if (Input::GetKeyDown("right")) m_large < 0 ? PageBy(1) : StepBy(1);
}

void ScreenshotPreview::OpenTile(int tile) {
    // Turns a slot into an index in m_pictures: on the third page, m_page is 2 and tile 3 is
    // picture 19.
    ShowLarge(m_page * kPerPage + tile);
}

void ScreenshotPreview::PageBy(int pages) {
    m_page += pages;
    ShowPage();
}

void ScreenshotPreview::StepBy(int pictures) {
    if (m_large >= 0) ShowLarge(m_large + pictures);
}

void ScreenshotPreview::Back() {
    // Stepping in the viewer does not change m_page, so the grid comes back at the page it was
    // left on.
    if (m_large >= 0) return ShowPage();
    Close();
}

// The flag makes a second call harmless, and g_preview is cleared here so that previewShowing() is
// false at once, without waiting for OnDestroy.
void ScreenshotPreview::Close() {
    if (m_closed) return;
    m_closed = true;
    g_preview = nullptr;
    Destroy(&gameObject());
}

void ScreenshotPreview::OnDestroy() {
    UI::ReleaseKeyboard();
    // Covers destruction that did not go through Close. The comparison leaves a newer preview
    // registered if one was opened in the meantime.
    if (g_preview.get() == this) g_preview = nullptr;
}

// These strings must match the method names given to the buttons in Build, which are looked up by
// name.
void ScreenshotPreview::Reflect(TypeBuilder<ScreenshotPreview>& b) {
    b.Method("Close", &ScreenshotPreview::Close)
        .Method("OpenTile", &ScreenshotPreview::OpenTile)
        .Method("PageBy", &ScreenshotPreview::PageBy)
        .Method("StepBy", &ScreenshotPreview::StepBy)
        .Method("Back", &ScreenshotPreview::Back);
}

}  // namespace
}  // namespace jl

JL_REGISTER(jl::ScreenshotPreview)

namespace jl {

void ScreenshotSaver::ShowPreview(const std::string& album) {
    // Does nothing without a running engine or while a preview is already up.
    if (!Engine::HasCurrent() || previewShowing()) return;
    const std::string last = Prefs::GetString("Gallery");
    std::error_code ec;
    // Prefers the folder of the last saved path in the preferences, provided that folder still
    // exists; otherwise the album's own folder is used. The error_code form keeps a failed check
    // from throwing.
    const std::string folder = !last.empty() && fs::is_directory(fs::path(last).parent_path(), ec)
                                   ? fs::path(last).parent_path().string()
                                   : AlbumFolder(album);
    GameObject* root = GameObject::Create("ScreenshotPreview");
    root->SetActive(false);  // filled before its first callback
    root->AddComponent<Canvas>()->sortingOrder = 9000;
    auto* preview = root->AddComponent<ScreenshotPreview>();
    preview->Build(folder);
    UI::TakeKeyboard();
    g_preview = preview;
    root->SetActive(true);
}

bool ScreenshotSaver::previewShowing() {
    return Engine::HasCurrent() && g_preview.get() != nullptr;
}

void ScreenshotSaver::HidePreview() {
    if (ScreenshotPreview* p = previewShowing() ? g_preview.get() : nullptr) p->Close();
}

void ScreenshotGallery::Reflect(TypeBuilder<ScreenshotGallery>& b) {
    b.Field("album", &ScreenshotGallery::album);
    b.Method("Show", &ScreenshotGallery::Show);
}
JL_REGISTER(ScreenshotGallery)

}  // namespace jl
