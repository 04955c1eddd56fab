// Small text helpers shared by the disc panel's files (grid, play lists, search, play).
#pragma once

#include <string>
#include <string_view>

#include <QListWidget>
#include <QString>

#include "player/settings/cp1251.h"

namespace melodrix::disc::panel_text {

inline QString fromCp1251(std::string_view text) {
    return QString::fromStdString(settings::cp1251ToUtf8(text));
}

inline std::string toCp1251(const QString& text) {
    return settings::utf8ToCp1251(text.toStdString());
}

// Leading and trailing spaces removed, and nothing else (tabs and breaks stay).
inline QString trimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

inline int findTrimmed(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (trimSpaces(list->item(i)->text()) == text) return i;
    }
    return -1;
}

}  // namespace melodrix::disc::panel_text
