// The gallery picker: a scrollable grid of thumbnails of the player's pictures, drawn on the
// game's own interface so it works alike on a desktop and a phone. On a desktop the pictures are
// those of the user's Pictures folder (XDG) and of its subfolders one level down.
//
// Pictures are decoded on a thread of the picker's own, never on the frame loop: the grid fills
// while the menu runs on. A picked picture is decoded whole (scaled down to maxPicture on its
// longest side, so it fits any device's textures) and handed with its path to the callback, once,
// on the frame loop. An unreadable picture, or one beyond the picture loader's size limits, gets
// no thumbnail: the message line names it, and picking changes nothing.
//
// Put the component on the grid's rectangle inside an interface window; Open shows `window` (the
// component's own object when null), Close hides it without calling back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"

namespace jl {

struct GalleryPicture {
    std::string path;                  // full path of the picked file
    std::unique_ptr<Texture> picture;  // decoded, rows from the top
};

class GalleryPicker : public Graphic, public PointerHandler {
    JL_COMPONENT(GalleryPicker, Graphic)
    GameObject* window = nullptr;  // shown while open; null: this object
    Text* message = nullptr;       // "2 pictures cannot be shown: …", "Reading …"
    float cellSize = 150;          // canvas units, square cells
    float spacing = 14;
    int maxThumbnail = 160;   // pixels, longest side of a thumbnail
    int maxPicture = 2048;    // pixels, longest side of the picture handed over
    int maxPictures = 400;    // more files than this are left out (and said so)
    Color cellColor{0.16f, 0.18f, 0.22f, 1};
    Color captionColor{0.85f, 0.87f, 0.9f, 1};

    using Callback = std::function<void(GalleryPicture& picked)>;
    ~GalleryPicker() override;

    // Lists the folder ("" = PicturesFolder()) and starts decoding its thumbnails.
    void Open(Callback onPicked, const std::string& folder = "");
    void Close();  // bound to the window's cancel button
    bool isOpen() const { return m_open; }

    // The pictures a grid shows: PNG and JPEG files of the folder and of its subfolders one level
    // down (hidden ones left out), sorted by path, at most `limit`.
    static std::vector<std::string> ListPictures(const std::string& folder, size_t limit);
    // $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (or
    // ~/.config/user-dirs.dirs), else ~/Pictures.
    static std::string PicturesFolder();
    // A copy no larger than maxSide on its longest side (box filtered); the same size when it fits.
    static std::unique_ptr<Texture> ScaledDown(const Texture& t, int maxSide);

    // What the grid holds now (tests, benchmarks).
    int listed() const { return static_cast<int>(m_cells.size()); }
    int thumbnails() const;
    const std::vector<std::string>& refused() const { return m_refused; }
    bool busy() const;  // a decode is still running or waiting
    float scroll() const { return m_scroll; }
    // The cell under a screen position (bottom-left origin), or −1.
    int CellAt(Vec2 screen) const;
    Rect CellRect(int index) const;  // in screen pixels, bottom-left origin
    void Pick(int index);             // as a click on the cell does

    void Submit(const Placement& p) const override;
    unsigned pointerEvents() const override { return kDown | kClick | kBeginDrag | kDrag | kEndDrag; }
    void OnPointerClick(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    struct Work;  // shared with the decoding thread

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Cell {
        std::string path;
        std::string caption;
        std::unique_ptr<Texture> thumbnail;
        bool failed = false;
    };
    void Stop();
    void Refuse(const std::string& path);
    void ShowMessage();
    float ContentHeight() const;
    int Columns() const;
    float Scale() const;

    std::shared_ptr<Work> m_work;
    std::vector<Cell> m_cells;
    std::vector<std::string> m_refused;
    std::string m_status;
    Callback m_onPicked;
    float m_scroll = 0;  // canvas units the grid is moved up
    bool m_open = false;
    int m_picking = -1;
    int m_leftOut = 0;
};

}  // namespace jl
