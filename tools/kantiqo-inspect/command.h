// One subcommand of kantiqo-inspect and the parsed command line it gets. Each command group
// (one source file) returns its commands; allCommands() lists the groups.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace melodrix::inspect {

// "FILE --name VALUE ..." after the subcommand name.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // without the leading "--"

    // The option's value; throws UsageError when it is missing.
    const std::string& option(const std::string& name) const;
    // The one positional argument; throws UsageError unless there is exactly one.
    const std::string& single() const;
};

// Parses the words after the subcommand name. Throws UsageError for an option without value.
Arguments parseArguments(int count, char** words);

// The bytes of an input file. Throws FileError unless it is a regular file that reads whole, so a
// folder given by mistake is reported rather than read as garbage.
std::vector<std::uint8_t> readInput(const std::string& path);

struct UsageError {
    std::string message;
};

struct Command {
    std::string name;
    std::string usage;  // arguments after the name, for the help text
    // Writes the JSON result to `out`; returns the exit status. Throws UsageError, or FileError
    // (or another std::exception) when an input cannot be read.
    int (*run)(const Arguments& args, std::ostream& out);
};

using CommandGroup = std::vector<Command>;

// Command groups, each defined in its own *_commands.cpp.
CommandGroup lyricsCommands();
CommandGroup discCommands();
CommandGroup tickCommands();
CommandGroup songCommands();

// Every command of every group, in the order of the help text.
CommandGroup allCommands();

}  // namespace melodrix::inspect
