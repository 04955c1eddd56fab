// The working copy of a karaoke file: every chosen song is played from a copy named "midiFile"
// in the user data folder, with the extension that tells the media device what it holds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace melodrix::files {

// The files the browser lists and plays; letter case is ignored.
inline constexpr char kKaraokeFilePattern[] =
    "*.mid;*.kar;*.wav;*.mp3;*.zip;*.ogg;*.opus;*.flac;*.m4a";

// The working copy's extension: the last four characters of `sourcePath` in upper case (ASCII
// letters only), ".KAR" becoming ".MID" so that a karaoke file always plays as MIDI.
std::string workingCopyExtension(std::string_view sourcePath);

// userDataFolder (ends with the separator) + "midiFile" + the extension.
std::string workingCopyPath(std::string_view userDataFolder, std::string_view sourcePath);

// A ".MID" copy carries words to extract; the others (".WAV", ".MP3") play without a timeline.
bool hasLyricTimeline(std::string_view workingCopyPath);

// True when the user chose the working copy itself: equal paths ignoring letter case, or two
// names of one file. Copying it onto itself would destroy it.
bool isWorkingCopy(std::string_view workingCopyPath, std::string_view sourcePath);

}  // namespace melodrix::files
