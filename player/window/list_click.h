// A list box raises Click whenever the user clicks an item, even the one already chosen: Qt's
// list only reports a change of the current row, so choosing the shown play list again (to see
// an entry just added to it) would do nothing.
#pragma once

#include <functional>

class QListWidget;

namespace melodrix::window {

// Runs `click` when the mouse releases on the item that was already current when it was
// pressed. A press that changes the row is left to the list's row change, so one click never
// raises Click twice.
void onClickOfCurrentItem(QListWidget& list, std::function<void()> click);

}  // namespace melodrix::window
