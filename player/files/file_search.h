// The walk of the file search over a file list: from the entry after the selected one to the
// end, then from the first entry round to the selected one, which is tested last. Testing an
// entry and letting the user interface breathe are the caller's.
#pragma once

#include <functional>

namespace melodrix::files {

// The user interface gets a chance to run (and to abort) after this many tested entries.
inline constexpr int kSearchPollEvery = 5;

enum class SearchOutcome { Found, NotFound, Aborted };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NotFound;
    int index = -1;  // Found: the matching entry; Aborted: the last entry tested
};

// Walks entries selected+1 .. count-1, then 0 .. selected (0-based; selected in 0..count-1).
// `test(i)` says whether entry i matches; after every kSearchPollEvery tested entries
// `pollAborted()` runs and a true result stops the walk at once.
SearchResult searchFileList(int count, int selected, const std::function<bool(int)>& test,
                            const std::function<bool()>& pollAborted);

}  // namespace melodrix::files
