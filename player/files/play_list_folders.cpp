#include "player/files/play_list_folders.h"

#include <algorithm>
#include <system_error>

#include "player/files/file_copy.h"
#include "player/settings/record_file.h"

namespace melodrix::files {

namespace fs = std::filesystem;

namespace {

// `inner` lies strictly below `outer`, component by component ("/a/bc" is not below "/a/b").
bool strictlyBelow(const fs::path& outer, const fs::path& inner) {
    const auto [outerEnd, innerAt] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end() && innerAt != inner.end();
}

// Canonical form of an existing path; empty when it does not resolve.
fs::path canonicalOrEmpty(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    return ec ? fs::path() : canonical;
}

}  // namespace

std::vector<std::string> subfolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            names.push_back(it->path().filename().string());
        }
    }
    return names;
}

PlayListTarget playListTarget(const fs::path& root, std::string_view chosenList,
                              std::string_view typedName, std::string_view fileName) {
    std::string name = chosenList.empty() ? settings::trim(typedName) : std::string(chosenList);
    if (name.empty()) {
        name = kDefaultPlayList;
    }
    PlayListTarget target;
    target.problem = checkPlayListName(name);
    // The file name comes from a folder listing, so it is one component; checked all the same.
    if (target.problem == NameProblem::None &&
        (fileName.find_first_of("/\\") != std::string_view::npos || fileName == "." ||
         fileName == ".." || fileName.empty())) {
        target.problem = NameProblem::Separator;
    }
    if (target.problem != NameProblem::None) {
        return target;
    }
    target.folder = root / name;
    target.file = target.folder / fs::path(std::string(fileName));
    return target;
}

void copyIntoPlayList(const fs::path& source, const PlayListTarget& target) {
    std::error_code ec;
    fs::create_directories(target.folder, ec);
    copyFileReplacing(source, target.file);
}

bool liesInPlayList(const fs::path& root, const fs::path& file) {
    const fs::path canonicalRoot = canonicalOrEmpty(root);
    const fs::path canonicalFolder = canonicalOrEmpty(file.parent_path());
    return !canonicalRoot.empty() && !canonicalFolder.empty() &&
           strictlyBelow(canonicalRoot, canonicalFolder);
}

bool removeEmptyPlayList(const fs::path& root, const fs::path& folder) {
    const fs::path canonicalRoot = canonicalOrEmpty(root);
    const fs::path canonicalFolder = canonicalOrEmpty(folder);
    if (canonicalRoot.empty() || canonicalFolder.empty() ||
        !strictlyBelow(canonicalRoot, canonicalFolder)) {
        return false;
    }
    // remove() takes only an empty folder: songs the file list does not show stay safe.
    std::error_code ec;
    return fs::remove(canonicalFolder, ec) && !ec;
}

}  // namespace melodrix::files
