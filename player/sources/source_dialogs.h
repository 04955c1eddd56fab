// The message boxes of the song sources and the sorted lists they fill. Panels hold the two
// box functions as replaceable members, so widget tests answer them without a dialog.
#pragma once

#include <functional>

#include <QString>

class QListWidget;
class QWidget;

namespace melodrix::sources {

using Ask = std::function<bool(const QString& title, const QString& question)>;
using Tell = std::function<void(const QString& text)>;

// A Yes/No question over `parent` with No preselected; true for Yes.
Ask questionBox(QWidget* parent);
// An information box over `parent` titled with the program's name.
Tell messageBox(QWidget* parent);

// Inserts `name` where a list sorted without regard to letter case wants it: after the names
// equal to it, as a sorted system list box does.
void insertSorted(QListWidget* list, const QString& name);

}  // namespace melodrix::sources
