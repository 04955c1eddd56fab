/*
 * Splits the words of a command line into options and positionals, joins the command groups into
 * one list and reads input files. Misuse is thrown as UsageError and an unusable file as
 * FileError, so a caller can tell the two apart.
 */
#include "tools/kantiqo-inspect/command.h"

#include <filesystem>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::inspect {

Arguments parseArguments(int count, char** words) {
    Arguments args;
    for (int i = 0; i < count; ++i) {
        const std::string word = words[i];
        // A bare "--" counts as positional. An option takes the next word whatever it looks like,
        // and a repeated option keeps its last value.
        if (word.rfind("--", 0) == 0 && word.size() > 2) {
            if (i + 1 >= count) throw UsageError{"option " + word + " needs a value"};
            args.options[word.substr(2)] = words[++i];
        } else {
            args.positional.push_back(word);
        }
    }
    return args;
}

const std::string& Arguments::option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) throw UsageError{"missing --" + name};
    return it->second;
}

const std::string& Arguments::single() const {
    if (positional.size() != 1) throw UsageError{"expected one file"};
    return positional.front();
}

CommandGroup allCommands() {
    // Adding a command group: one line here (and its source file in CMakeLists.txt).
    CommandGroup all;
    // The order of this list is the order of the result.
    for (const auto group : {lyricsCommands, discCommands, tickCommands, songCommands}) {
        for (auto& command : group()) all.push_back(std::move(command));
    }
    return all;
}

std::vector<std::uint8_t> readInput(const std::string& path) {
    std::error_code ec;
    // With `ec` a failed lookup yields false instead of throwing filesystem_error, so a missing
    // path also ends in FileError.
    if (!std::filesystem::is_regular_file(path, ec)) throw FileError(path, "not a readable file");
    return settings::readWholeFile(path);
}

}  // namespace melodrix::inspect
