// The music player on the real engine and audio back-end (SDL's dummy driver), with the test
// songs made at build time: tones of 1.0 s ("01 Pagi.mp3"), 1.5 s ("02 Siang.MP3") and 2.0 s
// ("03 Malam.Mp3", 48 kHz) copied into a scratch folder per test.
#include "media/mp3_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "support/scene_text.h"

using namespace jl;
namespace fs = std::filesystem;

namespace {

// The extensions differ in case on purpose: a plain comparison with ".mp3" would find one song out
// of three.
const char* kSongs[] = {"01 Pagi.mp3", "02 Siang.MP3", "03 Malam.Mp3"};

// Each test fills the scratch folder, calls Make to build the scene around it, and then drives the
// player by its public calls. Loads finish on a worker thread, so a test calls Settle before it
// looks at sound, clip or log. Game time moves only when frames are stepped.
class MusicPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal below clears what an aborted run with the same id left behind.
        dir = fs::temp_directory_path() / ("jalan_music_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "songs");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Folder(const std::string& name = "songs") { return (dir / name).string(); }
    // An empty `as` keeps the song's own name. The copy throws if the target exists already, so
    // one name can be added once per folder.
    void AddSong(const std::string& song, const std::string& as = "", const std::string& in = "songs") {
        fs::create_directories(dir / in);
        fs::copy_file(fs::path(JALAN_TEST_SONGS "/playlist") / song, dir / in / (as.empty() ? song : as));
    }
    void AddFile(const std::string& name, const std::string& bytes, const std::string& in = "songs") {
        fs::create_directories(dir / in);
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk when the method returns.
        std::ofstream(dir / in / name, std::ios::binary) << bytes;
    }
    void AddAllSongs() {
        for (const char* s : kSongs) AddSong(s);
    }
    // The folder's ".mp3" files in the order the file system lists them.
    std::vector<std::string> ListedOrder(const std::string& folder) {
        std::vector<std::string> names;
        // The order of a directory listing is unspecified, so tests take the expected order from
        // here and never assume that "01" comes first.
        for (const auto& e : fs::directory_iterator(folder)) {
            // The extension starts at the last dot: "cover.mp3.jpg" gives ".jpg" and is left out.
            // Lower case is applied to this copy, and the name goes into the list as it is on
            // disk.
            std::string ext = e.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::tolower(c));
            if (e.is_regular_file() && ext == ".mp3") names.push_back(e.path().filename().string());
        }
        return names;
    }
    std::vector<std::string> Playlist() const {
        std::vector<std::string> names;
        for (const auto& s : player->songs) names.push_back(s.name);
        return names;
    }

    // The player as a scene holds it; the texts start with the given folder and path.
    MP3Manager* Make(const std::string& folderText = "", const std::string& pathText = "") {
        // The "#" values refer to the ids of the children. dump() adds the quotes and escapes the
        // text, so a path with a quote or backslash still gives valid JSON. The source does not
        // play on awake, so any sound in a test comes from the player's own calls.
        test::BuildObjects(R"(
          { "id": "p", "name": "Player",
            "components": [ { "type": "MP3Manager", "audioSource": "#speaker",
                              "FileName": "#name", "FilePath": "#path", "FileDir": "#dir",
                              "simpleSpectrum": "#spectrum" } ],
            "children": [
              { "id": "speaker", "name": "Speaker",
                "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
              { "id": "name", "name": "Name", "components": [ { "type": "Text" } ] },
              { "id": "path", "name": "Path", "components": [ { "type": "Text", "text": )" +
                           nlohmann::json(pathText).dump() + R"( } ] },
              { "id": "dir", "name": "Dir", "components": [ { "type": "Text", "text": )" +
                           nlohmann::json(folderText).dump() + R"( } ] },
              { "id": "spectrum", "name": "Spectrum", "active": false } ] })");
        // The scene owns the component; the fixture holds a plain pointer, which is dead once the
        // object is destroyed and until Make is called again.
        player = test::Named("Player")->GetComponent<MP3Manager>();
        run.Step();  // Start
        return player;
    }
    std::string Title() const { return player->FileName->text; }
    bool Sounding() const { return player->audioSource->isPlaying(); }
    bool SpectrumShown() const { return player->simpleSpectrum->activeSelf(); }
    // Runs frames until the current load has finished (the songs open on a worker thread).
    void Settle() {
        // The limit is in real time, since a worker that hangs would otherwise keep the loop going
        // for ever. The short sleep gives that worker room. Each turn also advances game time by
        // 1/60 s, which counts towards a pending advance to the next song.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (player->RunningCoroutines() > 0 && std::chrono::steady_clock::now() < until) {
            run.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(player->RunningCoroutines(), 0) << "a song is still opening";
    }

    fs::path dir;
    // Built with the fixture object, before SetUp runs, and destroyed after TearDown. The step is
    // a fixed 1/60 s, so StepSeconds(1) is about 60 frames, however long they really take.
    HeadlessRunner run{1.0f / 60};
    MP3Manager* player = nullptr;
};

}  // namespace

TEST_F(MusicPlayer, ThePlaylistIsTheFoldersMp3FilesInAnyCaseInListingOrder) {
    AddAllSongs();
    AddFile("notes.txt", "not a song");
    AddFile("cover.mp3.jpg", "not a song either");
    AddSong("01 Pagi.mp3", "hidden.mp3", "songs/sub");  // in a sub-folder: not listed
    LogCapture cap;
    Make(Folder());
    EXPECT_EQ(Playlist(), ListedOrder(Folder()));
    // A fixed number beside the comparison above: ListedOrder filters by the same rule, so the two
    // lists could agree and both be wrong.
    EXPECT_EQ(player->songs.size(), 3u);
    EXPECT_EQ(player->songs[0].path, (fs::path(Folder()) / player->songs[0].name).string());
    EXPECT_FALSE(cap.Contains("no songs found"));
}

TEST_F(MusicPlayer, AFolderWithoutSongsOrNoFolderLeavesTheListEmpty) {
    struct Case {
        std::string folderText;
        bool logged;  // "no songs found in dir: " + the folder
    };
    // "empty" means without songs here: the folder does hold a file, so the player has to filter
    // and not just look for entries.
    AddFile("readme.txt", "words", "empty");
    // Just the folder that exists and has no songs earns a log line; a missing folder, no text and
    // a path to a file pass in silence.
    const Case cases[] = {{Folder("empty"), true},
                          {Folder("missing"), false},
                          {"", false},
                          {(dir / "empty" / "readme.txt").string(), false}};  // a file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderText);
        // Opened before Make, because the folder is read while the scene starts; a new capture per
        // case starts the count at zero.
        LogCapture cap;
        Make(c.folderText, "/old/song.mp3");
        EXPECT_TRUE(player->songs.empty());
        EXPECT_EQ(cap.Count("no songs found in dir: " + c.folderText), c.logged ? 1 : 0);
        EXPECT_EQ(player->FilePath->text, "/old/song.mp3") << "the texts stay as they were";
        player->NextSong();  // next on an empty list stops and plays nothing
        Settle();
        EXPECT_FALSE(Sounding());
        // The next case builds another object named "Player". This one has to go first, with a
        // frame for the removal, or the lookup by name could return the old one.
        Destroy(&player->gameObject());
        run.Step();
    }
}

TEST_F(MusicPlayer, CreationRestoresTheFolderAndShowsItsFirstSongOverTheLastOne) {
    AddAllSongs();
    // Both keys must be stored before Make, since the player reads them while it is being created.
    Prefs::SetString("FolderMP3", Folder());
    Prefs::SetString("LastMP3", "/elsewhere/Lagu Lama.mp3");
    Make("", "/scene/text.mp3");
    EXPECT_EQ(player->targetFile, "/scene/text.mp3") << "the scene's text";
    EXPECT_EQ(player->FileDir->text, Folder());
    // The folder has songs, so its first one is shown and "Lagu Lama" is passed over, although it
    // was the last one played.
    const std::string first = ListedOrder(Folder())[0];
    EXPECT_EQ(player->FilePath->text, (fs::path(Folder()) / first).string());
    EXPECT_EQ(Title(), FileNameWithoutExtension(first));
}

TEST_F(MusicPlayer, CreationWithAnEmptyFolderShowsTheLastSong) {
    fs::create_directories(Folder("empty"));
    Prefs::SetString("FolderMP3", Folder("empty"));
    // The second dot is deliberate: the title loses the last extension alone, so "Lagu.Lama.mp3"
    // becomes "Lagu.Lama" and not "Lagu".
    Prefs::SetString("LastMP3", "/elsewhere/Lagu.Lama.mp3");
    Make();
    EXPECT_EQ(player->FilePath->text, "/elsewhere/Lagu.Lama.mp3");
    EXPECT_EQ(Title(), "Lagu.Lama");
}

TEST_F(MusicPlayer, NextAndPreviousWrapRoundTheList) {
    AddAllSongs();
    Make(Folder());
    const std::vector<std::string> order = ListedOrder(Folder());
    struct Step {
        bool next;
        int index;
    };
    // From the first song: back to the last, forward over the end to the first and on.
    const Step steps[] = {{false, 2}, {false, 1}, {true, 2}, {true, 0}, {true, 1}};
    // With three songs and a start at index 0 the steps run 0 to 2 (wrapped back), 1, 2, 0
    // (wrapped forward), 1. Each step depends on the one before, so the order of the table
    // matters.
    for (const Step& s : steps) {
        s.next ? player->NextSong() : player->PreSong();
        Settle();
        EXPECT_EQ(player->currentSong_index, s.index);
        EXPECT_EQ(Title(), FileNameWithoutExtension(order[s.index]));
        EXPECT_TRUE(Sounding());
        EXPECT_TRUE(SpectrumShown());
        ASSERT_NE(player->clip(), nullptr);
        // The title is just a text; the clip's name shows that the audio loaded is that of the
        // same song.
        EXPECT_EQ(player->clip()->name(), FileNameWithoutExtension(order[s.index]));
    }
}

TEST_F(MusicPlayer, PlayStoresTheFolderAndTheLoadStoresTheSong) {
    AddAllSongs();
    Make(Folder());
    // Listing a folder stores nothing; it takes a Play for the folder to be remembered.
    EXPECT_FALSE(Prefs::HasKey("FolderMP3"));
    player->Play();
    EXPECT_EQ(Prefs::GetString("FolderMP3"), Folder()) << "written by Play at once";
    // No frame has run since Play, so the load cannot have finished and the song's key is still
    // missing.
    EXPECT_FALSE(Prefs::HasKey("LastMP3"));
    Settle();
    EXPECT_EQ(Prefs::GetString("LastMP3"), player->FilePath->text);
    EXPECT_TRUE(Sounding());
}

TEST_F(MusicPlayer, SongsPlayReportTheirLengthAndAdvanceAfterItInGameTime) {
    AddAllSongs();
    Make(Folder());
    const std::vector<std::string> order = ListedOrder(Folder());
    LogCapture cap;
    player->Play();
    Settle();
    // Read from the clip, because the listing order decides whether the first song lasts 1.0, 1.5
    // or 2.0 s.
    const float length = player->clip()->length();
    EXPECT_TRUE(cap.Contains(fmt::format("Audio clip length : {}", length)));
    EXPECT_TRUE(player->IsInvoking("NextSong"));
    // The two steps bracket the end of the song: for 1.0 s the index is still 0 at about 0.9 s and
    // has moved on at about 1.1 s.
    run.StepSeconds(length - 0.1f);
    EXPECT_EQ(player->currentSong_index, 0);
    run.StepSeconds(0.2f);
    Settle();
    EXPECT_EQ(player->currentSong_index, 1) << "the next song started at the end of the first";
    EXPECT_EQ(Title(), FileNameWithoutExtension(order[1]));
    EXPECT_TRUE(Sounding());
    EXPECT_EQ(cap.Count("Audio clip length : "), 2);

    // A game paused by stopping its clock holds the advance back; the music plays on.
    const float second = player->clip()->length();
    // With a scale of 0 the frames go on but game time stands still, so the pending NextSong does
    // not come due while the audio runs out.
    Time::SetTimeScale(0);
    run.StepSeconds(second + 0.5f);
    EXPECT_EQ(player->currentSong_index, 1);
    EXPECT_FALSE(Sounding()) << "the song itself ended meanwhile";
    Time::SetTimeScale(1);
    // Hardly any of the wait had passed before the clock stopped, so nearly the whole length is
    // still to go; the extra 0.1 s carries it over the end.
    run.StepSeconds(second + 0.1f);
    Settle();
    EXPECT_EQ(player->currentSong_index, 2);
}

TEST_F(MusicPlayer, APausedSongStaysPausedAndPlayStartsItAgain) {
    AddAllSongs();
    Make(Folder());
    player->Play();
    Settle();
    const float length = player->clip()->length();
    run.StepSeconds(length / 2);
    player->Pause();
    EXPECT_FALSE(SpectrumShown());
    EXPECT_FALSE(player->IsInvoking("NextSong"));
    run.StepSeconds(length * 3);  // far beyond the song's end
    EXPECT_EQ(player->currentSong_index, 0) << "a paused song does not move on";
    EXPECT_FALSE(Sounding());

    player->Play();
    Settle();
    EXPECT_TRUE(Sounding());
    // A resumed song would stand near the middle, at 0.5 s or later even for the shortest one, so
    // a time below 0.1 s shows a fresh start.
    EXPECT_LT(player->audioSource->time(), 0.1f) << "read again, from its beginning";
    // The advance is counted anew from the second Play: it must not come before the full length,
    // and must come just after it.
    run.StepSeconds(length - 0.1f);
    EXPECT_EQ(player->currentSong_index, 0) << "no earlier advance cuts it short";
    run.StepSeconds(0.2f);
    Settle();
    EXPECT_EQ(player->currentSong_index, 1);
}

TEST_F(MusicPlayer, StopSilencesAndCancelsTheAdvanceAndALoadStillReading) {
    AddAllSongs();
    Make(Folder());
    player->Play();
    Settle();
    player->Stop();
    EXPECT_FALSE(Sounding());
    EXPECT_FALSE(SpectrumShown());
    // Without a name this asks for any pending call, not just NextSong.
    EXPECT_FALSE(player->IsInvoking());
    player->NextSong();
    // NextSong has started a load and no frame has run yet. Stop has to drop that load as well, or
    // the song would start by itself once it is read; the extra frames below give a late result
    // time to show up.
    player->Stop();  // before the song has opened
    Settle();
    run.Step(3);
    EXPECT_FALSE(Sounding());
    EXPECT_FALSE(player->IsInvoking());
}

TEST_F(MusicPlayer, QuickPressesPlayOnlyTheLastChosenSong) {
    AddAllSongs();
    Make(Folder());
    LogCapture cap;
    player->NextSong();
    player->NextSong();  // while the first is still opening
    Settle();
    // The index moves with each press, 0 to 1 to 2, whether or not a song has opened. The single
    // length line below shows that the load for index 1 was dropped before it could play.
    EXPECT_EQ(player->currentSong_index, 2);
    EXPECT_EQ(cap.Count("Audio clip length : "), 1);
    EXPECT_EQ(player->clip()->name(), FileNameWithoutExtension(ListedOrder(Folder())[2]));
}

TEST_F(MusicPlayer, UnplayableFilesAreSkippedWithOneLineEach) {
    AddSong("01 Pagi.mp3", "b good.mp3");
    AddFile("a text.mp3", "this is a shopping list, not a song");
    // Starts like a file with an ID3 tag, so the name and the first bytes look right and the fault
    // appears on reading further. The rest comes from a fixed formula (13, then 252, and so on),
    // which gives the same bytes in each run.
    std::string noise = "ID3\x03";
    for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 7919 + 13) & 0xff);
    AddFile("c corrupt.mp3", noise);
    Make(Folder());
    const std::vector<std::string> order = ListedOrder(Folder());
    ASSERT_EQ(order.size(), 3u);
    player->NextSong();  // wherever the list starts, it ends on the good song
    Settle();
    EXPECT_EQ(player->songs[player->currentSong_index].name, "b good.mp3");
    // Opened after the first walk, whose number of skipped files depends on the listing order.
    // From the good song, one full round meets each bad file once.
    LogCapture cap;
    player->NextSong();  // round the list once: past both bad files
    Settle();
    EXPECT_EQ(player->songs[player->currentSong_index].name, "b good.mp3");
    EXPECT_TRUE(Sounding());
    EXPECT_EQ(cap.Count("a text.mp3"), 1);
    EXPECT_EQ(cap.Count("c corrupt.mp3"), 1);
    EXPECT_EQ(cap.Count("Audio clip length : "), 1);
    // Two skipped files and one length line make three; a repeated attempt or an extra message
    // would raise the count.
    EXPECT_EQ(cap.lines().size(), 3u);
}

TEST_F(MusicPlayer, AListOfOnlyUnplayableFilesStopsAfterOneRound) {
    AddFile("one.mp3", "text");
    AddFile("two.mp3", "more text");
    Make(Folder());
    LogCapture cap;
    player->NextSong();
    // Settle returns at once when no load is running, so the repeats cost nothing after a proper
    // stop. A player that kept going round would log a file twice and fail the counts below.
    for (int i = 0; i < 10; ++i) Settle();
    EXPECT_FALSE(Sounding());
    EXPECT_FALSE(SpectrumShown());
    EXPECT_EQ(cap.Count("one.mp3"), 1);
    EXPECT_EQ(cap.Count("two.mp3"), 1);
    EXPECT_EQ(player->RunningCoroutines(), 0);
}

TEST_F(MusicPlayer, AChosenFileBringsItsFolderAsThePlaylist) {
    AddAllSongs();
    AddSong("01 Pagi.mp3", "x1.mp3", "other");
    AddSong("02 Siang.MP3", "x2.mp3", "other");
    Make(Folder());
    ASSERT_EQ(player->songs.size(), 3u);
    // What the file browser writes on confirmation: name with extension, path, folder.
    const std::vector<std::string> other = ListedOrder(Folder("other"));
    // The second of the two, so that index 1 proves a search in the new list; index 0 could be a
    // mere default.
    const std::string chosen = other[1];
    player->FileName->text = chosen;
    player->FilePath->text = (fs::path(Folder("other")) / chosen).string();
    player->FileDir->text = Folder("other");
    EXPECT_EQ(Title(), chosen) << "as the dialog gives it, until the song changes";
    // Writing the texts alone changes nothing in the player. Play picks them up: the title loses
    // its extension at once, while the new playlist is checked after the load.
    player->Play();
    EXPECT_EQ(Title(), FileNameWithoutExtension(chosen));
    Settle();
    EXPECT_EQ(Playlist(), other);
    EXPECT_EQ(player->currentSong_index, 1);
    // From index 1 in a list of two, next wraps to index 0.
    player->NextSong();
    Settle();
    EXPECT_EQ(Title(), FileNameWithoutExtension(other[0])) << "the song after the chosen one";
}
