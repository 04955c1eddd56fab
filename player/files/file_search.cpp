#include "player/files/file_search.h"

namespace melodrix::files {

SearchResult searchFileList(int count, int selected, const std::function<bool(int)>& test,
                            const std::function<bool()>& pollAborted) {
    int tested = 0;
    // Two passes as the user sees them: below the selection, then from the top round to it.
    const int ranges[2][2] = {{selected + 1, count - 1}, {0, selected}};
    for (const auto& range : ranges) {
        for (int i = range[0]; i <= range[1]; ++i) {
            if (test(i)) {
                return {SearchOutcome::Found, i};
            }
            if (++tested % kSearchPollEvery == 0 && pollAborted()) {
                return {SearchOutcome::Aborted, i};
            }
        }
    }
    return {SearchOutcome::NotFound, -1};
}

}  // namespace melodrix::files
