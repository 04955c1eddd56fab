// The captions and messages that both song sources show, each written once.
#pragma once

namespace melodrix::sources {

// Search button captions: ready, and while a search walks.
inline constexpr char kFindCaption[] = "Find Lyric";
inline constexpr char kAbortFindCaption[] = "Abort Find";
inline constexpr char kSongNotFound[] = "Песня не найдена";

inline constexpr char kDeleteTitle[] = "Удаление песни из плей-листа";
inline constexpr char kDeleteQuestion[] = "Удалить?";

inline constexpr char kAddToPlayListTip[] = "Добавить песню в плей-лист";
inline constexpr char kDeleteFromPlayListTip[] = "Удалить песню из плей-листа";
inline constexpr char kNewPlayListTip[] = "Поле ввода нового плей-листа";

// The title of the program's information boxes.
inline constexpr char kMessageTitle[] = "Melodrix";

}  // namespace melodrix::sources
