/*
 * Plays a folder of MP3 files one after another. Play takes the path shown in FilePath, while
 * NextSong and PreSong step through the songs list; both ways end in the PlayMP3 coroutine, which
 * reads the clip, starts it and schedules NextSong for its length. The counter m_load ties them
 * together: a load takes a new number and Stop raises it, so a load that finishes late sees that
 * it is out of date and gives up.
 */
#include "media/mp3_manager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

const std::string kFolderKey(settings::kFolderMp3);
const std::string kLastKey(settings::kLastMp3);

// Gives the extension with its dot in lower case, so "Lagu.MP3" yields ".mp3" and a name without a
// dot yields "". The cast to unsigned char is needed because std::tolower is undefined for
// negative values.
std::string LowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool IsFolder(const std::string& path) {
    // With the error code a missing or unreadable path gives false instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

std::string FileNameWithoutExtension(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    const size_t dot = name.rfind('.');
    // A dot in first place does not start an extension: ".mp3" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void MP3Manager::Start() {
    // Read before the remembered song is written into FilePath, so when the two differ the first
    // Play goes through FollowChosenSong.
    if (FilePath) targetFile = FilePath->text;
    if (jl::Prefs::HasKey(kFolderKey) && FileDir) FileDir->text = jl::Prefs::GetString(kFolderKey);
    if (jl::Prefs::HasKey(kLastKey)) {
        const std::string last = jl::Prefs::GetString(kLastKey);
        if (FilePath) FilePath->text = last;
        if (FileName) FileName->text = FileNameWithoutExtension(last);
    }
    LoadSongs();
}

void MP3Manager::setSongPath_Change(const std::string& PathIN) {
    if (FilePath) FilePath->text = PathIN;
    if (FileName) FileName->text = FileNameWithoutExtension(PathIN);
}

std::string MP3Manager::getTargetDir() const {
    const std::string d = FileDir ? FileDir->text : "";
    if (IsFolder(d)) return d;
    if (!d.empty() && IsFolder("file://" + d)) return "file://" + d;
    return "";
}

void MP3Manager::LoadSongList(const std::string& dirIN) {
    songs.clear();
    // Noted even when the listing fails. FollowChosenSong therefore also tests for an empty list,
    // and tries the folder again.
    m_listDir = dirIN;
    if (dirIN.empty()) return;  // no folder: nothing to list, nothing to say
    std::error_code ec;
    fs::directory_iterator it(dirIN, ec), end;
    if (ec) return;  // unreadable: the playlist stays empty
    // The songs stay in the order the iterator gives, which the standard leaves open; nothing
    // sorts them.
    for (; it != end; it.increment(ec)) {
        if (ec) return;
        std::error_code kind;
        // The entry has an error code of its own, so one whose kind cannot be read is passed over
        // without ending the listing.
        if (!it->is_regular_file(kind)) continue;
        const std::string name = it->path().filename().string();
        if (LowerExtension(name) == ".mp3") songs.push_back({name, (fs::path(dirIN) / name).string()});
    }
    if (songs.empty()) jl::LogInfo("no songs found in dir: {}", dirIN);
}

void MP3Manager::LoadSongs() {
    LoadSongList(getTargetDir());
    if (const auto song = getCurrentSong()) setSongPath_Change(song->path);
}

// Returns a copy, which stays valid when the list is rebuilt. An index left over from a longer
// list gives nothing instead of reading past the end.
std::optional<MP3Manager::FileEntry> MP3Manager::getCurrentSong() const {
    if (currentSong_index < 0 || currentSong_index >= static_cast<int>(songs.size()))
        return std::nullopt;
    return songs[currentSong_index];
}

std::optional<MP3Manager::FileEntry> MP3Manager::getNextSong() {
    // With three songs, index 2 becomes 3 and wraps to 0 below. An empty list is read again first
    // and starts at its first song.
    if (!songs.empty()) {
        ++currentSong_index;
    } else {
        LoadSongs();
        currentSong_index = 0;
    }
    if (currentSong_index >= static_cast<int>(songs.size())) currentSong_index = 0;
    return getCurrentSong();
}

std::optional<MP3Manager::FileEntry> MP3Manager::getPreSong() {
    if (!songs.empty()) {
        // With three songs, index 0 becomes -1 and wraps to 2.
        if (--currentSong_index < 0) currentSong_index = static_cast<int>(songs.size()) - 1;
    } else {
        LoadSongs();
        currentSong_index = 0;
    }
    return getCurrentSong();
}

void MP3Manager::Play() {
    // SwitchSong changes FilePath but not targetFile, so a Play after it also comes through here
    // and takes up the song now shown.
    if (FilePath && FilePath->text != targetFile) {
        targetFile = FilePath->text;
        if (FileName) FileName->text = FileNameWithoutExtension(targetFile);
        FollowChosenSong();
    }
    StartCoroutine(PlayMP3(targetFile));
    jl::Prefs::SetString(kFolderKey, FileDir ? FileDir->text : "");
    ShowSpectrum(true);
}

// The path is taken by value because the coroutine outlives the caller's string while it waits.
jl::Routine MP3Manager::PlayMP3(std::string url) {
    const int load = ++m_load;
    if (url.empty()) co_return;  // nothing chosen yet
    std::shared_ptr<jl::AudioClipLoad> reading = jl::AudioClip::StreamAsync(url);
    co_await jl::Until([reading] { return reading->isDone(); });
    std::unique_ptr<jl::AudioClip> clip = reading->Take();
    // Tested before the clip itself, so a failed load that is already out of date does not skip a
    // song.
    if (load != m_load) co_return;  // Stop or a newer song came first
    if (!clip) co_return SkipUnplayable();
    m_failedInARow = 0;
    if (!audioSource) co_return;
    audioSource->spatialBlend = 0;  // two-dimensional: not placed in the world
    // The source gets the new clip before m_clip lets the old one go; the other way round it would
    // still point at a destroyed clip.
    audioSource->clip = clip.get();
    m_clip = std::move(clip);  // the song before it goes (its sources were stopped or moved on)
    audioSource->Play();
    jl::Prefs::SetString(kFolderKey, FileDir ? FileDir->text : "");
    jl::Prefs::SetString(kLastKey, FilePath ? FilePath->text : "");
    jl::LogInfo("Audio clip length : {}", m_clip->length());
    CancelInvoke("NextSong");
    Invoke("NextSong", m_clip->length());
}

// The playlist is the chosen song's folder, at that song, so Next plays the one after it.
void MP3Manager::FollowChosenSong() {
    const std::string dir = getTargetDir();
    if (dir.empty()) return;
    if (dir != m_listDir || songs.empty()) LoadSongList(dir);
    // The paths are compared as text, so the chosen path must be spelled as LoadSongList joins it.
    // Without a match the index stays where it was.
    for (size_t i = 0; i < songs.size(); ++i)
        if (songs[i].path == targetFile) currentSong_index = static_cast<int>(i);
}

// A song that cannot be played is passed over for the next; once every song of the list has
// failed in a row the player stops instead of going round for ever.
void MP3Manager::SkipUnplayable() {
    // With three unplayable songs the third failure makes 3 >= 3 and ends the round; with an empty
    // list the first one does. PlayMP3 sets the count back to zero when a clip loads.
    if (++m_failedInARow >= static_cast<int>(songs.size())) {
        m_failedInARow = 0;
        ShowSpectrum(false);
        return;
    }
    NextSong();
}

void MP3Manager::Stop() {
    if (audioSource) audioSource->Stop();
    ShowSpectrum(false);
    CancelInvoke();
    // A load still reading now finds a different number and ends without starting its song.
    ++m_load;
}

void MP3Manager::Pause() {
    if (audioSource) audioSource->Pause();
    ShowSpectrum(false);
    CancelInvoke("NextSong");  // a paused song does not move on by itself
}

void MP3Manager::NextSong() {
    SwitchSong(&MP3Manager::getNextSong);
}

void MP3Manager::PreSong() {
    SwitchSong(&MP3Manager::getPreSong);
}

void MP3Manager::SwitchSong(std::optional<FileEntry> (MP3Manager::*pick)()) {
    // Comes first, so the old song, its pending advance and a load still reading are all ended
    // before the list may be read again.
    Stop();
    const auto s = (this->*pick)();
    if (!s) return;  // an empty list: the music stops and nothing plays
    setSongPath_Change(s->path);
    StartCoroutine(PlayMP3(s->path));
    ShowSpectrum(true);
}

void MP3Manager::ShowSpectrum(bool shown) {
    if (simpleSpectrum) simpleSpectrum->SetActive(shown);
}

void MP3Manager::Reflect(jl::TypeBuilder<MP3Manager>& b) {
    b.Field("audioSource", &MP3Manager::audioSource)
        .Field("FileName", &MP3Manager::FileName)
        .Field("FilePath", &MP3Manager::FilePath)
        .Field("FileDir", &MP3Manager::FileDir)
        .Field("simpleSpectrum", &MP3Manager::simpleSpectrum)
        .Field("targetFile", &MP3Manager::targetFile)
        .Field("currentSong_index", &MP3Manager::currentSong_index);
    // PlayMP3 schedules "NextSong" by this name, so the two strings must stay the same.
    b.Method("Play", &MP3Manager::Play)
        .Method("Pause", &MP3Manager::Pause)
        .Method("Stop", &MP3Manager::Stop)
        .Method("NextSong", &MP3Manager::NextSong)
        .Method("PreSong", &MP3Manager::PreSong)
        .Method("LoadSongs", &MP3Manager::LoadSongs);
}
JL_REGISTER(MP3Manager)
