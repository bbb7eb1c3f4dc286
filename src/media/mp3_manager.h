// The music player: plays the player's own MP3 files of one folder, the playlist. The three texts
// are both the display and the file browser's output (FileBrowserTexts writes the chosen name,
// path and folder into them); the folder and the last song are remembered under "FolderMP3" and
// "LastMP3". At the end of every song the next one starts, after the song's length in game time.
//
// Mended against the plain flow: Play with a newly chosen file makes its folder the playlist at
// that song (the plain flow went on with the previous folder's list); a paused song waits, paused, however long (its advance is
// cancelled and the next Play schedules a fresh one); every song start replaces any advance still
// pending, so no earlier advance cuts a later song short; a newer load or Stop supersedes a load
// still reading; a song that cannot be read or decoded is skipped to the next one (once round the
// list at most).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/ui.h"

class MP3Manager : public jl::Component {
    JL_COMPONENT(MP3Manager, jl::Component)
    struct FileEntry {
        std::string name;  // as the folder listing gives it
        std::string path;  // the folder joined with the name
    };

    jl::AudioSource* audioSource = nullptr;
    jl::Text* FileName = nullptr;
    jl::Text* FilePath = nullptr;
    jl::Text* FileDir = nullptr;
    jl::GameObject* simpleSpectrum = nullptr;
    std::string targetFile;
    std::vector<FileEntry> songs;
    int currentSong_index = 0;

    void Play();
    void Pause();
    void Stop();
    void NextSong();
    void PreSong();
    void LoadSongs();
    jl::Routine PlayMP3(std::string url);
    void setSongPath_Change(const std::string& PathIN);
    std::optional<FileEntry> getCurrentSong() const;
    std::optional<FileEntry> getNextSong();
    std::optional<FileEntry> getPreSong();
    std::string getTargetDir() const;  // "" when there is none
    void LoadSongList(const std::string& dirIN);

    const jl::AudioClip* clip() const { return m_clip.get(); }

protected:
    void Start() override;

private:
    void ShowSpectrum(bool shown);
    void SkipUnplayable();
    void FollowChosenSong();
    void SwitchSong(std::optional<FileEntry> (MP3Manager::*pick)());

    std::unique_ptr<jl::AudioClip> m_clip;  // the song audioSource plays
    std::string m_listDir;                  // the folder `songs` was listed from
    int m_load = 0;                         // the newest load; older ones give up
    int m_failedInARow = 0;
};

// A file's name without its extension ("Lagu.Satu.mp3" -> "Lagu.Satu").
std::string FileNameWithoutExtension(const std::string& path);
