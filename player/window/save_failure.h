// A save of a user file that fails while the program runs (a full disk, a folder made
// read-only): the old file stays as the writers leave it, the user is told which file and why,
// and the program goes on. Saves that run by themselves (the settings at every row click) tell
// once per file until a save of it works again, not at every click.
#pragma once

#include <filesystem>
#include <functional>

namespace melodrix {
class FileError;
}

namespace melodrix::window {

using SaveFailureHandler = std::function<void(const FileError&)>;

// The application's way to tell a failed save; without one the failure is only logged.
void setSaveFailureHandler(SaveFailureHandler handler);

// Runs `save`, which writes `file`. False when it threw FileError: that was logged and, unless
// the same file failed before without a save of it working since, handed to the handler.
bool saveOrTell(const std::filesystem::path& file, const std::function<void()>& save);

}  // namespace melodrix::window
