/*
 * Supplies the sources with ready-made question and message callbacks, and with sorted insertion
 * into a list. Both callbacks keep the raw parent pointer, so the parent must outlive them.
 */
#include "player/sources/source_dialogs.h"

#include <QListWidget>
#include <QMessageBox>

#include "player/sources/source_texts.h"
#include "player/window/message_box.h"

namespace melodrix::sources {

Ask questionBox(QWidget* parent) {
    return [parent](const QString& title, const QString& question) {
        const auto box = window::makeMessageBox(QMessageBox::Question, title, question,
                                                QMessageBox::Yes | QMessageBox::No, parent);
        // Any result other than Yes counts as a refusal.
        return box->exec() == QMessageBox::Yes;
    };
}

Tell messageBox(QWidget* parent) {
    return [parent](const QString& text) {
        window::makeMessageBox(QMessageBox::Information, QString::fromUtf8(kMessageTitle), text,
                               QMessageBox::Ok, parent)
            ->exec();
    };
}

void insertSorted(QListWidget* list, const QString& name) {
    int at = 0;
    // Expects a list already in this order. Equal names are passed over: "abba" put into "Abba",
    // "Queen" lands at 1.
    while (at < list->count() &&
           QString::compare(list->item(at)->text(), name, Qt::CaseInsensitive) <= 0) {
        ++at;
    }
    list->insertItem(at, name);
}

}  // namespace melodrix::sources
