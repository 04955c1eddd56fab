#include "command.h"

namespace melodrix::inspect {

Arguments parseArguments(int count, char** words) {
    Arguments args;
    for (int i = 0; i < count; ++i) {
        const std::string word = words[i];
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

}  // namespace melodrix::inspect
