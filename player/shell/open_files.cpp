#include "player/shell/open_files.h"

#include <utility>

#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "player/files/ui/files_panel.h"
#include "player/sources/source_texts.h"
#include "player/window/main_window.h"
#include "player/window/message_box.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/window_log.h"

namespace melodrix::shell {

namespace fs = std::filesystem;
using files::OpenTarget;

namespace {

// How often and how long the paths wait for a busy window (a search ends at its next poll).
constexpr int kBusyRetryMs = 100;
constexpr int kBusyRetries = 100;

QString shown(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QString unreadableFolder(const fs::path& path) {
    return QStringLiteral("Не удалось открыть папку:\n%1").arg(shown(path));
}

void openWhenIdle(window::MainWindow& window, files::FilesPanel& files, window::SharedState& state,
                  const std::vector<fs::path>& paths, bool dropped, int retries) {
    const fs::path& first = paths.front();
    if (state.busy || window.deviceDone == 1) {
        if (retries == 0) {
            qCWarning(logShell) << "the window stayed busy; not opened:" << shown(first);
            return;
        }
        state.searchAbort = true;
        QTimer::singleShot(kBusyRetryMs, &window,
                           [&window, &files, &state, paths, dropped, retries] {
                               openWhenIdle(window, files, state, paths, dropped, retries - 1);
                           });
        return;
    }
    const OpenTarget target = files::classifyOpenTarget(first);
    qCInfo(logShell) << "open from outside:" << shown(first) << "kind" << static_cast<int>(target)
                     << (dropped ? "(dropped)" : "");
    if (target == OpenTarget::Folder && dropped) {
        if (!files.showFromOutside(first)) {
            files.tell(unreadableFolder(first));
        }
        return;
    }
    if (target != OpenTarget::KaraokeFile) {
        files.tell(openProblem(target, first));
        return;
    }
    if (window.playState() == window::PlayState::Play) {
        // The stopped song's Done is posted: the new song starts once it has been handled, or
        // that Done would end the new song.
        window.stopPlaying();
        QMetaObject::invokeMethod(
            &window,
            [&window, &files, &state, paths, dropped, retries] {
                openWhenIdle(window, files, state, paths, dropped, retries);
            },
            Qt::QueuedConnection);
        return;
    }
    if (!files.playFromOutside(first)) {
        files.tell(unreadableFolder(first.parent_path()));
    }
    // Nothing started (the working copy itself, say): the panel comes back over the cleared
    // screen that the stop left.
    if (window.playState() != window::PlayState::Play) {
        window.panel().show();
        window.panel().raise();
    }
}

}  // namespace

QString openProblem(OpenTarget target, const fs::path& path) {
    switch (target) {
        case OpenTarget::KaraokeFile:
            return {};
        case OpenTarget::Folder:
            return QStringLiteral("Это папка, а не файл песни:\n%1").arg(shown(path));
        case OpenTarget::Missing:
            return QStringLiteral("Файл не найден:\n%1").arg(shown(path));
        case OpenTarget::OtherType:
            break;
    }
    return QStringLiteral(
               "Melodrix играет только файлы .kar, .mid, .wav и .mp3; этот файл "
               "открыть нельзя:\n%1")
        .arg(shown(path));
}

void openOnMainWindow(window::MainWindow& window, files::FilesPanel& files,
                      window::SharedState& state, const std::vector<fs::path>& paths,
                      bool dropped) {
    if (!paths.empty()) {
        openWhenIdle(window, files, state, paths, dropped, kBusyRetries);
    }
}

QString foldedOpenProblems(const QStringList& listed, int more) {
    QString text = listed.join(QStringLiteral("\n\n"));
    if (more > 0) {
        text += QStringLiteral("\n\nНе удалось открыть ещё файлов: %1").arg(more);
    }
    return text;
}

OpenProblemBox::OpenProblemBox(std::function<QWidget*()> parent) : m_parent(std::move(parent)) {}

// The box's pending text update refers to this object: the box goes with it.
OpenProblemBox::~OpenProblemBox() { delete m_box; }

bool OpenProblemBox::add(const QString& message) {
    if (m_box != nullptr && m_box->isVisible()) {
        if (m_listed.contains(message)) {
            return false;
        }
        if (m_listed.size() < kListed) {
            m_listed << message;
        } else {
            ++m_more;
        }
        // Laying the box out anew for every one of a flood would cost the window more than
        // the hand-overs themselves: the text follows a moment later, once for many.
        if (!m_textPending) {
            m_textPending = true;
            QTimer::singleShot(kTextDelayMs, m_box, [this] {
                m_textPending = false;
                if (m_box != nullptr) {
                    m_box->setText(foldedOpenProblems(m_listed, m_more));
                }
            });
        }
        return false;
    }
    m_listed = QStringList{message};
    m_more = 0;
    m_textPending = false;
    // Opened, not run: no loop of its own, so the window and the later hand-overs go on.
    auto* box =
        window::makeMessageBox(QMessageBox::Information, QString::fromUtf8(sources::kMessageTitle),
                               message, QMessageBox::Ok, m_parent ? m_parent() : nullptr)
            .release();
    box->setObjectName(QStringLiteral("openProblems"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    m_box = box;
    return true;
}

}  // namespace melodrix::shell
