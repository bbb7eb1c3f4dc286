// The file-browser dialog on the headless engine: its folder order, filters and exclusions, the
// desktop's user folders, and the dialog driven by touches, the wheel and keys over a scratch
// folder tree (1280×720, so canvas units are pixels).
#include "platform/file_browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/user_folders.h"
#include "support/scene_text.h"
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;
namespace fs = std::filesystem;

namespace {

// Points environment variables somewhere for one test and puts them back.
class EnvScope {
public:
    // Each call saves the value it is about to replace, so a name set twice has two entries.
    // XDG_MUSIC_DIR, unset in SetUp and later set to /mnt/songs, leaves first its outside value
    // and then "not set".
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive the change. An empty optional means the variable did not exist, which differs
        // from one set to an empty string.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        unsetenv(name.c_str());
    }
    ~EnvScope() {
        // Newest first, so that for a name changed several times the value from before the first
        // change is written last and stays.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1)
                       : unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Gives each test an empty scratch folder and a home inside it, so neither the real home nor its
// XDG settings decide a result. The folder itself is made in SetUp, but the home appears only when
// a test puts something in it.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the name, so whatever an aborted run left there is removed first.
        root = fs::temp_directory_path() / ("jalan_browser_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Filters and exclusions are set through static calls and belong to no fixture object, so
        // they would reach the next test without a reset at both ends.
        FileBrowser::ResetConfiguration();
        env.Set("HOME", (root / "home").string());
        env.Set("XDG_CONFIG_HOME", (root / "home" / ".config").string());
        // These three win over the user-dirs file, so a value from the tester's own desktop would
        // hide what the tests write there.
        for (const char* v : {"XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"}) env.Unset(v);
    }
    void TearDown() override {
        // The environment is still the scratch one here: env puts it back only when the fixture is
        // destroyed, after TearDown.
        FileBrowser::ResetConfiguration();
        fs::remove_all(root);
    }
    // Makes the missing parent folders too. The stream is a temporary, closed at the end of its
    // statement, so the bytes are in the file when the call returns. The default content is one
    // byte, which the size check in the listing test counts on.
    void Touch(const fs::path& file, const std::string& bytes = "x") {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << bytes;
    }
    // A folder gets a trailing slash, so one comparison of strings checks both the order and which
    // entries are folders.
    static std::vector<std::string> Names(const std::vector<FileBrowserEntry>& entries) {
        std::vector<std::string> n;
        for (const auto& e : entries) n.push_back(e.folder ? e.name + "/" : e.name);
        return n;
    }
    fs::path root;
    EnvScope env;
};

const FileBrowserFilter kMusic{"Music", {".mp3"}};

}  // namespace

// Several pairs appear in both directions, since an order that said "less" both ways would break a
// sort. Differences in zeros or case decide only when nothing else does: "track9" and "track09b"
// tie at 9, and the "b" that follows settles it.
TEST(FileBrowserOrder, NamesCompareAsAFileManagerSortsThem) {
    struct Case {
        const char *a, *b;
        bool less;
    };
    const Case cases[] = {
        {"Lagu 2.mp3", "Lagu 10.mp3", true},    // numbers by value
        {"Lagu 10.mp3", "Lagu 2.mp3", false},
        {"apel", "Bola", true},                 // case ignored
        {"Bola", "apel", false},
        {"track9", "track09b", true},           // leading zeros: same value, then what follows
        {"a", "a1", true},                      // a prefix first
        {"Lagu 02.mp3", "Lagu 2.mp3", true},    // equal but for zeros: a fixed order
        {"Lagu 2.mp3", "Lagu 02.mp3", false},
        {"ABC", "abc", true},                   // equal but for case: a fixed order
        {"99999999999999999999 x", "100000000000000000000 x", true},  // beyond 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileBrowser::NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST_F(Files, AFolderListsFoldersFirstThenTheFilteredFiles) {
    // Two names test the case rules: "lagu 2.MP3" must pass the ".mp3" filter and sort between 1
    // and 10, and "backup.Zip" must fall to the exclusion ".ZIP".
    for (const char* f : {"Lagu 10.mp3", "lagu 2.MP3", "Lagu 1.mp3", ".hidden.mp3", "setup.exe",
                          "notes.txt", "backup.Zip", "cover.jpg"})
        Touch(root / "m" / f);
    fs::create_directories(root / "m" / "b album");
    fs::create_directories(root / "m" / "A album");
    fs::create_directories(root / "m" / ".cache");
    FileBrowser::SetExcludedExtensions({".lnk", ".tmp", ".ZIP", ".rar", ".exe"});
    struct Case {
        const FileBrowserFilter* filter;
        std::vector<std::string> expected;
    };
    // With no filter the exclusions still hold, and dot names stay out: setup.exe, backup.Zip,
    // .hidden.mp3 and .cache are missing from both lists.
    const Case cases[] = {
        {&kMusic, {"A album/", "b album/", "Lagu 1.mp3", "lagu 2.MP3", "Lagu 10.mp3"}},
        {nullptr,
         {"A album/", "b album/", "cover.jpg", "Lagu 1.mp3", "lagu 2.MP3", "Lagu 10.mp3",
          "notes.txt"}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Names(FileBrowser::List((root / "m").string(), c.filter, error)), c.expected);
        EXPECT_EQ(error, "");
    }
    std::string error;
    const auto entries = FileBrowser::List((root / "m").string(), &kMusic, error);
    // Index 2 is the first file, after the two album folders: "Lagu 1.mp3" with its single byte.
    EXPECT_EQ(entries[2].size, 1u) << "files carry their size";
}

TEST_F(Files, AFolderThatCannotBeReadGivesAReasonAndNoEntries) {
    Touch(root / "plain.txt");
    // A path that does not exist and one that is a file, not a folder: both must give an error
    // text, since an empty list alone could also mean an empty folder.
    for (const fs::path& p : {root / "missing", root / "plain.txt"}) {
        std::string error;
        EXPECT_TRUE(FileBrowser::List(p.string(), nullptr, error).empty()) << p;
        EXPECT_FALSE(error.empty()) << p;
    }
}

TEST_F(Files, UserFoldersComeFromTheEnvironmentTheUserDirsFileOrTheHome) {
    const std::string home = (root / "home").string();
    // One line for each rule: $HOME is expanded, a trailing slash is dropped, and a path that is
    // not absolute is ignored in favour of the default under the home. The Musik folder is never
    // created, so a returned path need not exist.
    Touch(root / "home" / ".config" / "user-dirs.dirs",
          "# written by xdg-user-dirs-update\n"
          "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
          "XDG_VIDEOS_DIR=\"/srv/videos/\"\n"
          "XDG_PICTURES_DIR=\"relative/not/allowed\"\n");
    EXPECT_EQ(UserFolderPath(UserFolder::Home), home);
    EXPECT_EQ(UserFolderPath(UserFolder::Music), home + "/Musik");
    EXPECT_EQ(UserFolderPath(UserFolder::Videos), "/srv/videos");
    EXPECT_EQ(UserFolderPath(UserFolder::Pictures), home + "/Pictures") << "an invalid line";
    env.Set("XDG_MUSIC_DIR", "/mnt/songs");
    EXPECT_EQ(UserFolderPath(UserFolder::Music), "/mnt/songs") << "the environment first";
    // Videos changes from /srv/videos to the default as soon as the file is gone, so the answer
    // must not be remembered from the earlier call.
    fs::remove(root / "home" / ".config" / "user-dirs.dirs");
    EXPECT_EQ(UserFolderPath(UserFolder::Videos), home + "/Videos");
}

namespace {

// The dialog over a folder tree: Music (with two songs and a sub-folder of 30), and a HUD whose
// three texts the dialog fills in.
class Dialog : public Files {
protected:
    void SetUp() override {
        // The base goes first: it sets root and the scratch HOME, and its reset would wipe the
        // filters set below.
        Files::SetUp();
        music = root / "home" / "Music";
        Touch(music / "Lagu 2.mp3");
        Touch(music / "Lagu 10.mp3");
        Touch(music / "readme.txt");
        // Thirty songs are more than the list shows at once, which the scrolling tests need. The
        // numbers have no leading zeros, so plain text order would put "Song 10" before "Song 2".
        for (int i = 1; i <= 30; ++i) Touch(music / "Many" / ("Song " + std::to_string(i) + ".mp3"));
        // Videos exists but Pictures does not; the quick-link test depends on both.
        fs::create_directories(root / "home" / "Videos");
        FileBrowser::SetFilters(false, {kMusic});
        FileBrowser::SetDefaultFilter(".mp3");
        test::BuildObjects(R"(
          { "name": "EventSystem", "components": [ { "type": "EventSystem" } ] },
          { "id": "texts", "name": "Texts",
            "components": [ { "type": "FileBrowserTexts", "FileName": "#name", "FilePath": "#path",
                              "FileDir": "#dir", "title": "Choose a song" } ],
            "children": [
              { "id": "name", "name": "Name", "components": [ { "type": "Text" } ] },
              { "id": "path", "name": "Path", "components": [ { "type": "Text" } ] },
              { "id": "dir", "name": "Dir", "components": [ { "type": "Text" } ] } ] })");
        texts = test::Named("Texts")->GetComponent<FileBrowserTexts>();
    }
    // The dialog is closed and given a frame to go away while its folder and settings still exist.
    // Close is called even when the test has already closed the dialog.
    void TearDown() override {
        FileBrowser::Close();
        run.Step(1);
        Files::TearDown();
    }
    // The start folder goes in through the FileDir text, the same one that receives the chosen
    // file's folder after a confirm.
    void Open(const fs::path& folder) {
        texts->FileDir->text = folder.string();
        texts->Open();
        run.Step(1);  // laid out and shown
    }
    // The dialog's visible rows, top to bottom, by their name texts.
    std::vector<std::string> Rows() const {
        // The rows come in the order the world holds its objects, which the tests take to be top
        // to bottom. Inactive rows are skipped, so the count is that of the rows on show: 8 in the
        // folder of 30.
        std::vector<std::string> rows;
        for (GameObject* o : World::Current().objects())
            if (o->name() == "Row" && o->activeInHierarchy())
                rows.push_back(o->transform().Find("Name")->gameObject().GetComponent<Text>()->text);
        return rows;
    }
    // Returns the first active object of that name. If a text is given, it is compared with the
    // first Text found beneath the object, so for a row that must be its name. Gives null when
    // nothing matches, which Tap turns into a failure.
    GameObject* Find(const std::string& name, const std::string& text = "") const {
        for (GameObject* o : World::Current().objects()) {
            if (o->name() != name || !o->activeInHierarchy()) continue;
            if (text.empty()) return o;
            const Text* t = o->GetComponentInChildren<Text>();
            if (t && t->text == text) return o;
        }
        return nullptr;
    }
    Vec2 CentreOf(GameObject* o) const {
        const Rect r = o->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void Tap(GameObject* o) {
        ASSERT_NE(o, nullptr);
        const Vec2 at = CentreOf(o);
        // Press and release get a frame each, so the interface sees a finger go down and then up
        // at the same spot, which is a tap and not a drag.
        Down(0, at);
        run.Step(1);
        Up(0, at);
        run.Step(1);
    }
    void Key(const std::string& key) {
        InputEvents::Push(InputEvent::Key(key, true));
        run.Step(1);
        InputEvents::Push(InputEvent::Key(key, false));
        run.Step(1);
    }
    std::string Crumb() const {  // the path bar's last part
        // Overwritten at each active crumb, so the last one in the world's order remains; empty
        // when no path bar is on show.
        std::string last;
        for (GameObject* o : World::Current().objects())
            if (o->name() == "Crumb" && o->activeInHierarchy())
                last = o->GetComponentInChildren<Text>()->text;
        return last;
    }
    std::string Message() const {
        // An inactive message object is not found, so an empty string also stands for "no message
        // on show".
        GameObject* m = Find("Message");
        return m ? m->GetComponent<Text>()->text : "";
    }

    // As a member of the derived class it is destroyed before env in the base, so the engine is
    // gone by the time the real environment returns.
    HeadlessRunner run{1 / 60.f};
    fs::path music;
    FileBrowserTexts* texts = nullptr;
};

}  // namespace

TEST_F(Dialog, OpensOnTheFolderTextAndTakesTheKeyboard) {
    Open(music);
    EXPECT_TRUE(FileBrowser::isOpen());
    EXPECT_TRUE(UI::KeyboardTaken());
    // The folder leads, the songs follow by number, and readme.txt is held back by the music
    // filter.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Many", "Lagu 2.mp3", "Lagu 10.mp3"}));
    EXPECT_EQ(Crumb(), "Music");
    EXPECT_FALSE(FileBrowser::ShowLoadDialog({})) << "one dialog at a time";
}

TEST_F(Dialog, TapsOpenAFolderChooseAFileAndConfirmIt) {
    Open(root / "no such folder");  // falls back to the Music folder
    EXPECT_EQ(Crumb(), "Music");
    Tap(Find("Row", "Many"));
    EXPECT_EQ(Crumb(), "Many");
    ASSERT_EQ(Rows().size(), 8u);
    EXPECT_EQ(Rows()[0], "Song 1.mp3");
    EXPECT_EQ(Rows()[1], "Song 2.mp3");
    Tap(Find("Up"));
    EXPECT_EQ(Crumb(), "Music");
    Tap(Find("Row", "Lagu 10.mp3"));
    EXPECT_TRUE(FileBrowser::isOpen()) << "the first tap chooses";
    EXPECT_EQ(Find("Choice")->GetComponent<Text>()->text, "Lagu 10.mp3");
    // The row is looked up again, so the tap lands wherever it is after the first one.
    Tap(Find("Row", "Lagu 10.mp3"));
    EXPECT_FALSE(FileBrowser::isOpen()) << "the second confirms";
    EXPECT_EQ(texts->FileName->text, "Lagu 10.mp3");
    EXPECT_EQ(texts->FilePath->text, (music / "Lagu 10.mp3").string());
    EXPECT_EQ(texts->FileDir->text, music.string());
    // The keyboard is released a frame after the confirm, not within it, hence the extra step
    // before the check.
    run.Step(1);
    EXPECT_FALSE(UI::KeyboardTaken()) << "given back once the dialog has gone";
}

TEST_F(Dialog, KeysMoveOpenConfirmGoUpAndCancel) {
    Open(music);
    // No row is chosen when the dialog opens, so the first "down" lands on row 0.
    Key("down");  // Many
    Key("return");
    EXPECT_EQ(Crumb(), "Many");
    Key("backspace");
    EXPECT_EQ(Crumb(), "Music");
    // "end" goes to the last row, Lagu 10.mp3, wherever the choice was after going back up; one
    // "up" from there is Lagu 2.mp3.
    Key("end");
    Key("up");
    Key("return");  // Lagu 2.mp3
    EXPECT_FALSE(FileBrowser::isOpen());
    EXPECT_EQ(texts->FileName->text, "Lagu 2.mp3");

    bool cancelled = false;
    // Opening again also shows that the confirm above freed the one dialog slot. Escape must reach
    // the cancel callback and leave the other alone.
    FileBrowser::ShowLoadDialog([](const std::string&) { FAIL() << "nothing was chosen"; },
                                [&] { cancelled = true; }, music.string());
    run.Step(1);
    Key("escape");
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(FileBrowser::isOpen());
}

TEST_F(Dialog, DragsAndTheWheelScrollTheList) {
    Open(music / "Many");
    GameObject* list = Find("List");
    const Vec2 from = CentreOf(list);
    // The finger pushes the list up by three and a half rows: three rows scroll by.
    Down(0, from);
    run.Step(1);
    // Ten moves of 19.25 pixels make 192.5, three and a half rows of 55. Only whole rows scroll,
    // so Song 4 comes to the top and the half row is dropped.
    for (int i = 1; i <= 10; ++i) {
        MoveTo(0, from + Vec2(0, 55 * 3.5f * i / 10));
        run.Step(1);
    }
    Up(0, from + Vec2(0, 55 * 3.5f));
    run.Step(1);
    EXPECT_EQ(Rows()[0], "Song 4.mp3");
    EXPECT_TRUE(FileBrowser::isOpen()) << "a drag is no tap on a row";
    EXPECT_EQ(Find("Choice")->GetComponent<Text>()->text, "Tap a file to choose it");
    // The pointer is first moved over the list, so that the wheel has a target. One notch scrolls
    // three rows, from Song 4 to Song 7.
    InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseMove, from));
    InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseWheel, Vec2(0, -1)));
    run.Step(1);
    EXPECT_EQ(Rows()[0], "Song 7.mp3");
    // Twenty notches would be sixty rows, far beyond the thirty there are, so the scroll has to
    // stop with the last song in the bottom row.
    for (int i = 0; i < 20; ++i) InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseWheel, Vec2(0, -1)));
    run.Step(1);
    EXPECT_EQ(Rows().back(), "Song 30.mp3") << "it stops at the end";
}

TEST_F(Dialog, QuickLinksOfferTheDesktopsFoldersAndThePhonesWhereTheyExist) {
    // A phone's path, absent on a desktop: the link is refused and the call says so, without an
    // error.
    EXPECT_FALSE(FileBrowser::AddQuickLink("Music", "/storage/emulated/0/Music"));
    EXPECT_TRUE(FileBrowser::AddQuickLink("Downloads", (root / "home").string()))
        << "a folder that exists";
    Open(music / "Many");
    std::vector<std::string> links;
    for (GameObject* o : World::Current().objects())
        if (o->name() == "Link") links.push_back(o->transform().Find("Name")->gameObject().GetComponent<Text>()->text);
    // Downloads was accepted above but points at the home folder, and a folder is offered once
    // only, under the name Home.
    EXPECT_EQ(links, (std::vector<std::string>{"Music", "Videos", "Home"}))
        << "no Pictures folder here, and Downloads is Home again";
    Tap(Find("Link", "Videos"));
    EXPECT_EQ(Crumb(), "Videos");
    // The folder is Videos, so "Music" in the message is the filter's name.
    EXPECT_EQ(Message(), "No Music files here");
}

TEST_F(Dialog, AFolderThatCannotBeOpenedShowsAMessage) {
    fs::create_directories(music / "Gone");
    Open(music);
    fs::remove_all(music / "Gone");  // between the listing and the tap
    // The listing is out of date by now. The dialog still enters the folder, so the path bar shows
    // where it is and "Up" leads back out.
    Tap(Find("Row", "Gone"));
    EXPECT_TRUE(FileBrowser::isOpen());
    EXPECT_EQ(Crumb(), "Gone");
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Message().starts_with("This folder cannot be opened:")) << Message();
    Tap(Find("Up"));
    EXPECT_EQ(Message(), "");
    // Many and the two songs: the parent is read afresh, so the row for Gone has disappeared.
    EXPECT_EQ(Rows().size(), 3u);
}
