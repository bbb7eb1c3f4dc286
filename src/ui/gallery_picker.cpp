// The gallery picker: folder listing, the decoding thread and the thumbnail grid.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/gallery.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace jl {

namespace fs = std::filesystem;

// What the decoding thread and the picker share. The thread holds it as long as it runs, so a
// picker that closes (or goes with its scene) never waits for a decode in progress.
struct GalleryPicker::Work {
    // The index ties a job and its result to a cell in m_cells, and the path is a copy, so the
    // thread never touches the picker's own data.
    struct Job {
        int index;
        std::string path;
        bool whole;  // the picked picture, not a thumbnail
    };
    struct Result {
        int index;
        bool whole;
        std::unique_ptr<Texture> texture;  // null: unreadable or refused
    };
    // Guards jobs, results, running and stop. The two size limits are written before the thread
    // starts and not changed afterwards.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Result> results;
    // Jobs taken off the queue whose result is not stored yet; busy() would miss a decode in
    // progress without it.
    int running = 0;
    bool stop = false;
    int maxThumbnail = 160;
    int maxPicture = 2048;

    // The thread's whole life: sleep until there is a job or a stop, decode with the lock
    // released, store the result and repeat. The shared_ptr is taken by value, which keeps the
    // Work alive after the picker has let go of it.
    static void Run(std::shared_ptr<Work> w) {
        std::unique_lock lock(w->mutex);
        for (;;) {
            w->wake.wait(lock, [&] { return w->stop || !w->jobs.empty(); });
            // Stop is tested before the queue, so no further job is begun once it is set.
            if (w->stop) return;
            Job job = std::move(w->jobs.front());
            w->jobs.pop_front();
            ++w->running;
            const int side = job.whole ? w->maxPicture : w->maxThumbnail;
            // Loading and scaling can take long. Holding the lock here would block the picker's
            // Update, busy and Stop for that time.
            lock.unlock();
            std::unique_ptr<Texture> t = Texture::LoadFile(job.path);
            if (t) {
                t = ScaledDown(*t, side);
                t->repeat = false;
            }
            lock.lock();
            --w->running;
            // The count goes down and the result goes in under one lock, so busy() cannot see a
            // moment in which the job is in neither place. A null texture is passed on as well,
            // since the picker has to learn of the failure.
            w->results.push_back({job.index, job.whole, std::move(t)});
        }
    }
};

namespace {

std::string Lower(std::string s) {
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold in non-ASCII names.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool IsPicture(const fs::path& p) {
    const std::string ext = Lower(p.extension().string());
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

bool Hidden(const fs::path& p) {
    const std::string name = p.filename().string();
    return !name.empty() && name[0] == '.';
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from a user-dirs.dirs file, with $HOME expanded.
std::string FromUserDirs(const std::string& file, const std::string& home) {
    // A file that cannot be opened gives no lines, so the result is empty and the caller goes on
    // to its default.
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, so commented-out entries
        // are passed over.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With home as /home/u, $HOME/Pictures becomes /home/u/Pictures: the five characters of
        // $HOME are cut and home is put in front.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        return v;
    }
    return "";
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not overlap would give a negative width or height; these become 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The path below the listed folder, such as trip/a.png, so that equal file names in different
// subfolders can be told apart. If no relative path can be formed, the bare file name is used.
std::string Caption(const std::string& folder, const std::string& path) {
    std::error_code ec;
    const fs::path rel = fs::relative(path, folder, ec);
    return ec || rel.empty() ? fs::path(path).filename().string() : rel.generic_string();
}

}  // namespace

// --- listing ---

std::string GalleryPicker::PicturesFolder() {
    // The first source that gives a non-empty path wins: the environment variable, then the
    // user-dirs file in the config folder, then Pictures under home. The path is not checked for
    // existence here.
    if (std::string d = Env("XDG_PICTURES_DIR"); !d.empty()) return d;
    const std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    if (std::string d = FromUserDirs(config + "/user-dirs.dirs", home); !d.empty()) return d;
    return home + "/Pictures";
}

// Lists the folder and its direct subfolders, no deeper. The limit is applied after sorting by
// path, so which pictures remain does not depend on the order in which the file system returns
// them. A folder that cannot be read adds nothing.
std::vector<std::string> GalleryPicker::ListPictures(const std::string& folder, size_t limit) {
    std::vector<std::string> out;
    std::error_code ec;
    auto scan = [&](const fs::path& dir, bool descend) {
        std::vector<fs::path> subfolders;
        // The error_code forms do not throw on file system errors. An error ends the loop for this
        // folder only, and pictures already found are kept.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (Hidden(p)) continue;
            // A separate code for the type checks, so one entry that cannot be examined is skipped
            // without ending the loop through ec.
            std::error_code type;
            if (it->is_directory(type)) {
                if (descend) subfolders.push_back(p);
            } else if (it->is_regular_file(type) && IsPicture(p)) {
                out.push_back(p.string());
            }
        }
        ec.clear();
        return subfolders;
    };
    for (const fs::path& sub : scan(folder, true)) scan(sub, false);
    std::sort(out.begin(), out.end());
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Shrinks by averaging the block of source pixels behind each output pixel. The result is a new
// texture in every case, a plain copy if the picture already fits. For example, 4000 x 3000 with
// maxSide 160 has f = 0.04 and becomes 160 x 120, each pixel the mean of 25 x 25.
std::unique_ptr<Texture> GalleryPicker::ScaledDown(const Texture& t, int maxSide) {
    const int longest = std::max(t.width, t.height);
    maxSide = std::max(maxSide, 1);
    if (longest <= maxSide) return std::make_unique<Texture>(t);
    const double f = double(maxSide) / longest;
    auto out = std::make_unique<Texture>();
    // A very thin picture would round to nothing: 4000 x 3 at f = 0.04 has a height of 0.12, which
    // is raised to 1.
    out->width = std::max(1, int(std::lround(t.width * f)));
    out->height = std::max(1, int(std::lround(t.height * f)));
    out->pixels.resize(size_t(out->width) * out->height * 4);
    for (int y = 0; y < out->height; ++y) {
        // The end of one block is the start of the next, so no source row is skipped or counted
        // twice: 3000 rows into 120 gives 0 to 24, then 25 to 49.
        const int y0 = y * t.height / out->height, y1 = std::max(y0 + 1, (y + 1) * t.height / out->height);
        for (int x = 0; x < out->width; ++x) {
            const int x0 = x * t.width / out->width, x1 = std::max(x0 + 1, (x + 1) * t.width / out->width);
            // 32 bits hold the sum of about 16.8 million samples of 255, which bounds how many
            // source pixels may fall into one output pixel.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row = &t.pixels[(size_t(sy) * t.width + x0) * 4];
                for (int sx = x0; sx < x1; ++sx, row += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
            }
            const uint32_t n = uint32_t(y1 - y0) * uint32_t(x1 - x0);
            uint8_t* d = &out->pixels[(size_t(y) * out->width + x) * 4];
            // Adding half of n before the division rounds to the nearest value instead of down.
            for (int c = 0; c < 4; ++c) d[c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
    return out;
}

// --- opening and closing ---

GalleryPicker::~GalleryPicker() {
    Stop();
}

// Starts a fresh session. Stopping first cuts off an earlier thread: it keeps its old Work, so its
// late results cannot land in the new cells.
void GalleryPicker::Open(Callback onPicked, const std::string& folder) {
    Stop();
    const std::string dir = folder.empty() ? PicturesFolder() : folder;
    m_onPicked = std::move(onPicked);
    m_cells.clear();
    m_refused.clear();
    m_scroll = 0;
    m_picking = -1;
    // One more than the maximum is asked for, just to learn whether there are more. With
    // maxPictures at 100, a list of 101 sets m_leftOut and loses its last entry.
    std::vector<std::string> files = ListPictures(dir, size_t(std::max(maxPictures, 0)) + 1);
    m_leftOut = files.size() > size_t(maxPictures) ? 1 : 0;
    if (m_leftOut) files.pop_back();
    m_status = files.empty() ? "No pictures in " + dir : "";
    if (m_leftOut) LogWarning("gallery: more than {} pictures in {}; the rest are left out", maxPictures, dir);

    // No lock is needed while the limits and jobs are filled in, because the thread that shares
    // them is started only afterwards.
    m_work = std::make_shared<Work>();
    m_work->maxThumbnail = maxThumbnail;
    m_work->maxPicture = maxPicture;
    for (size_t i = 0; i < files.size(); ++i) {
        m_cells.push_back({files[i], Caption(dir, files[i]), nullptr, false});
        m_work->jobs.push_back({int(i), files[i], false});
    }
    // Detached, so nothing ever joins it; Stop is the only way to end it, and its own reference to
    // the Work keeps the data valid until then.
    std::thread(Work::Run, m_work).detach();
    m_open = true;
    (window ? window : &gameObject())->SetActive(true);
    ShowMessage();
}

// Ends the session's thread without waiting for it. A decode in progress runs to its end, and its
// result goes away with the Work when the thread drops the last reference. Further calls do
// nothing, which lets Open, Close, OnDestroy and the destructor all call it.
void GalleryPicker::Stop() {
    if (!m_work) return;
    {
        std::lock_guard lock(m_work->mutex);
        // Set under the lock, because the thread could otherwise test its condition just before
        // the change, then go to sleep and miss the wake-up.
        m_work->stop = true;
        m_work->jobs.clear();
    }
    m_work->wake.notify_all();
    m_work.reset();
}

// Drops the callback without calling it, so closing by hand reports nothing. All references into
// m_cells are invalid afterwards.
void GalleryPicker::Close() {
    Stop();
    m_open = false;
    m_onPicked = nullptr;
    m_cells.clear();
    (window ? window : &gameObject())->SetActive(false);
}

void GalleryPicker::OnDestroy() {
    Stop();
}

// True while a job is queued, being decoded, or finished but not yet collected by Update; false
// once the session has been stopped.
bool GalleryPicker::busy() const {
    if (!m_work) return false;
    std::lock_guard lock(m_work->mutex);
    return !m_work->jobs.empty() || m_work->running > 0 || !m_work->results.empty();
}

int GalleryPicker::thumbnails() const {
    return int(std::count_if(m_cells.begin(), m_cells.end(),
                             [](const Cell& c) { return c.thumbnail != nullptr; }));
}

// --- the frame loop ---

void GalleryPicker::Refuse(const std::string& path) {
    m_refused.push_back(fs::path(path).filename().string());
}

// One line for several causes, in order of weight: the current status, then the refused files,
// then the note on pictures left out. Two refused files read as "2 pictures cannot be shown:
// a.png, b.jpg".
void GalleryPicker::ShowMessage() {
    if (!message) return;
    std::string text = m_status;
    if (text.empty() && !m_refused.empty()) {
        text = m_refused.size() == 1 ? "1 picture cannot be shown: "
                                     : std::to_string(m_refused.size()) + " pictures cannot be shown: ";
        for (size_t i = 0; i < m_refused.size(); ++i) text += (i ? ", " : "") + m_refused[i];
    }
    if (text.empty() && m_leftOut)
        text = "Only the first " + std::to_string(maxPictures) + " pictures are shown";
    message->text = text;
}

// Collects what the thread has finished and is the only place where its textures reach the cells.
// Without a running session it does nothing.
void GalleryPicker::Update() {
    if (!m_work) return;
    std::vector<Work::Result> results;
    {
        std::lock_guard lock(m_work->mutex);
        // Swapping empties the shared list in one short step, so results are handled, and the
        // callback is run, without holding the lock.
        results.swap(m_work->results);
    }
    for (Work::Result& r : results) {
        if (r.index < 0 || r.index >= int(m_cells.size())) continue;
        Cell& cell = m_cells[r.index];
        if (!r.whole) {
            cell.thumbnail = std::move(r.texture);
            cell.failed = cell.thumbnail == nullptr;
            if (cell.failed) Refuse(cell.path);
            continue;
        }
        // The answer to Pick has come, so another picture may be picked, also when this one
        // failed.
        m_picking = -1;
        if (!r.texture) {
            m_status = cell.caption + " cannot be read";
            continue;
        }
        // The order matters: cell points into m_cells, which Close clears, and Close also resets
        // m_onPicked. Both are therefore taken out first.
        GalleryPicture picked{cell.path, std::move(r.texture)};
        Callback done = std::move(m_onPicked);
        Close();
        // Called last, with the picker already closed, so the callback may open it again at once.
        if (done) done(picked);
        // Any results left in the list belong to cells that no longer exist.
        return;
    }
    if (m_open && Input::mouseScrollDelta().y != 0) {
        const auto* rt = GetComponent<RectTransform>();
        // Half a row per wheel unit: with cells of 150 and spacing of 10 that is 80 canvas units.
        // A positive delta moves back towards the top.
        if (rt && rt->screenRect().Contains(Input::mousePosition()))
            m_scroll -= Input::mouseScrollDelta().y * (cellSize + spacing) * 0.5f;
    }
    // ContentHeight is negative when everything fits; the inner max then holds the scroll at 0.
    // Doing this each frame also corrects it after the window changes size.
    m_scroll = Clamp(m_scroll, 0.0f, std::max(0.0f, ContentHeight()));
    ShowMessage();
}

// Asks for the full picture; the answer comes through Update in a later frame. Calls are ignored
// while one is pending, and the -1 that CellAt returns for a miss ends here too.
void GalleryPicker::Pick(int index) {
    if (!m_work || index < 0 || index >= int(m_cells.size()) || m_picking >= 0) return;
    const Cell& cell = m_cells[index];
    if (!cell.thumbnail) {
        // A failed cell gives its reason, while one still waiting for its thumbnail leaves the
        // status as it was.
        if (cell.failed) m_status = cell.caption + " cannot be read";
        ShowMessage();
        return;
    }
    m_picking = index;
    m_status = "Opening " + cell.caption + " …";
    {
        std::lock_guard lock(m_work->mutex);
        // Goes to the front, ahead of all waiting thumbnails; only a decode already in progress
        // comes before it.
        m_work->jobs.push_front({index, cell.path, true});
    }
    m_work->wake.notify_all();
    ShowMessage();
}

// --- the grid ---

float GalleryPicker::Scale() const {
    const auto* rt = GetComponent<RectTransform>();
    return rt && rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f;
}

int GalleryPicker::Columns() const {
    const auto* rt = GetComponent<RectTransform>();
    const float w = rt ? rt->size().x : cellSize;
    // For a width of 500, cells of 150 and spacing of 10, 490 / 160 gives 3 columns. The minimum
    // of 1 also protects the divisions by Columns() elsewhere.
    return std::max(1, int((w - spacing) / (cellSize + spacing)));
}

// How far the grid can scroll: its height beyond the window's, in canvas units.
float GalleryPicker::ContentHeight() const {
    const auto* rt = GetComponent<RectTransform>();
    // Rounds up so that a part-filled row counts: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (int(m_cells.size()) + Columns() - 1) / Columns();
    const float content = spacing + rows * (cellSize + spacing);
    return content - (rt ? rt->size().y : 0);
}

// In screen pixels with y growing upwards, as pointer positions are; Submit has to flip it for
// drawing. Sizes in canvas units are multiplied by the scale first.
Rect GalleryPicker::CellRect(int index) const {
    const auto* rt = GetComponent<RectTransform>();
    if (!rt) return {};
    const Rect r = rt->screenRect();
    const float s = Scale(), cell = cellSize * s, gap = spacing * s;
    const int cols = Columns();
    // Splits the width the columns leave over, so the grid is centred.
    const float margin = (r.w - cols * cell - (cols - 1) * gap) / 2;
    const int row = index / cols, col = index % cols;
    // Row 0 begins one gap below the window's top edge, and a larger scroll lifts all rows.
    const float top = r.y + r.h - gap - row * (cell + gap) + m_scroll * s;
    return {r.x + margin + col * (cell + gap), top - cell, cell, cell};
}

int GalleryPicker::CellAt(Vec2 screen) const {
    const auto* rt = GetComponent<RectTransform>();
    // Tested first because cells scrolled out of the window still have rectangles, which must not
    // be clickable.
    if (!rt || !rt->screenRect().Contains(screen)) return -1;
    for (int i = 0; i < int(m_cells.size()); ++i)
        if (CellRect(i).Contains(screen)) return i;
    return -1;
}

void GalleryPicker::OnPointerClick(PointerEventData& e) {
    // The release at the end of a scroll drag must not pick the cell under it.
    if (e.dragging) return;
    Pick(CellAt(e.position));
}

void GalleryPicker::OnDrag(PointerEventData& e) {
    e.Use();
    // The delta is in screen pixels and the scroll in canvas units, hence the division. Dragging
    // up scrolls on, so the cells follow the pointer.
    m_scroll = Clamp(m_scroll + e.delta.y / Scale(), 0.0f, std::max(0.0f, ContentHeight()));
}

void GalleryPicker::Submit(const Placement& p) const {
    static Texture* panel = Assets::Load<Texture>("ui/panel");
    QuadDraw back;
    back.rect = p.rect;
    back.color = color * tint;
    back.color.w *= p.alpha;
    back.texture = panel;
    Draw2D::Quad(back);
    const float screenH = float(Screen::height());
    const float s = p.scale;
    for (int i = 0; i < int(m_cells.size()); ++i) {
        const Rect b = CellRect(i);  // bottom-left origin
        // Flips to a top-left origin: on a screen 1080 high, a cell at y 700 with height 150
        // starts 1080 - 850 = 230 from the top.
        const Rect r{b.x, screenH - (b.y + b.h), b.w, b.h};
        // Cells wholly above or below the window are skipped; those partly inside are cut by the
        // clip rectangle.
        if (r.y > p.rect.y + p.rect.h || r.y + r.h < p.rect.y) continue;
        const Cell& cell = m_cells[i];
        QuadDraw q;
        q.rect = r;
        q.color = cellColor;
        q.color.w *= p.alpha;
        q.texture = panel;
        q.clip = p.rect;
        // Replaces the whole colour, so the alpha has to be given again here.
        if (i == m_picking) q.color = Color(0.95f, 0.7f, 0.15f, p.alpha);
        Draw2D::Quad(q);
        const float pad = 6 * s, captionH = 20 * s;
        Rect area{r.x + pad, r.y + pad, r.w - 2 * pad, r.h - 2 * pad - captionH};
        if (cell.thumbnail && cell.thumbnail->width > 0 && cell.thumbnail->height > 0) {
            const float aspect = float(cell.thumbnail->width) / float(cell.thumbnail->height);
            Rect pic = area;
            // Fits the thumbnail inside the area without distortion. In an area of 140 x 110, an
            // aspect of 2 exceeds 1.27, so the full width is used, the height is 70 and the
            // picture moves down by 20.
            if (area.w / area.h > aspect) {
                pic.w = area.h * aspect;
                pic.x += (area.w - pic.w) / 2;
            } else {
                pic.h = area.w / aspect;
                pic.y += (area.h - pic.h) / 2;
            }
            QuadDraw t;
            t.rect = pic;
            t.texture = cell.thumbnail.get();
            t.color = Color(1, 1, 1, p.alpha);
            t.clip = p.rect;
            Draw2D::Quad(t);
        } else {
            TextDraw wait;
            wait.rect = area;
            wait.text = cell.failed ? "✕" : "…";
            wait.size = 40 * s;
            wait.color = Color(captionColor.x, captionColor.y, captionColor.z, 0.5f * p.alpha);
            wait.clip = p.rect;
            Draw2D::Text(wait);
        }
        TextDraw caption;
        caption.rect = {r.x + pad, r.y + r.h - pad - captionH, r.w - 2 * pad, captionH};
        caption.text = cell.caption;
        caption.size = 14 * s;
        caption.color = captionColor;
        caption.color.w *= p.alpha;
        // Clipped to its own box as well as the window, so a long name does not run into the next
        // cell.
        caption.clip = Intersect(caption.rect, p.rect);
        Draw2D::Text(caption);
    }
}

void GalleryPicker::Reflect(TypeBuilder<GalleryPicker>& b) {
    b.Field("window", &GalleryPicker::window)
        .Field("message", &GalleryPicker::message)
        .Field("cellSize", &GalleryPicker::cellSize)
        .Field("spacing", &GalleryPicker::spacing)
        .Field("maxThumbnail", &GalleryPicker::maxThumbnail)
        .Field("maxPicture", &GalleryPicker::maxPicture)
        .Field("maxPictures", &GalleryPicker::maxPictures)
        .Field("cellColor", &GalleryPicker::cellColor)
        .Field("captionColor", &GalleryPicker::captionColor);
}
JL_REGISTER(GalleryPicker)

}  // namespace jl
