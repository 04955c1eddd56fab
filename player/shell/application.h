// The program as a whole: the start procedure (one running copy, priority, user data folder,
// first-run setup or start-folder chooser), the shared state and the one MIDI synthesizer it
// owns for the whole run, the three windows in turn, and the top of the event loop where a
// failed required file operation is shown and ends the program.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QPointer>

#include "platform/media/midi_synth.h"
#include "player/sources/source_dialogs.h"
#include "player/window/shared_state.h"

namespace melodrix::platform {
class SingleInstance;
struct HandOver;
}  // namespace melodrix::platform

namespace melodrix::window {
class MainWindow;
}

namespace melodrix::guests {
class GuestTurns;
class GuestsHost;
class GuestsScreenCode;
class GuestsWindow;
}  // namespace melodrix::guests

namespace melodrix::shell {

class FirstRunSetup;
class OpenProblemBox;
class StartFolderChooser;

inline constexpr char kApplicationTitle[] = "MelodrixLG Video";

// Runs `step` on the next turn of the event loop, after what the window's load and activation
// posted.
void afterActivation(QWidget& window, std::function<void()> step);

// Removes the temporary files that atomic writes of an earlier run left behind (killed, or the
// machine went down) in the user data folder, NewTxt, PlayLists and each play-list folder.
void removeLeftTemporaries(const std::string& userDataFolder);

// What the desktop gave this start so that a window of the player may come forward: Wayland's
// XDG_ACTIVATION_TOKEN and X11's DESKTOP_STARTUP_ID. Read before the application object is
// made: the X11 connection takes DESKTOP_STARTUP_ID out of the environment.
struct LaunchActivation {
    std::string activationToken;
    std::string startupId;
};
LaunchActivation launchActivationFromEnvironment();

// Asks the window system to bring `window` forward, with the token a later start passed on
// (used on Wayland; an empty one asks without).
void activateWithPermission(QWidget& window, const std::string& activationToken);

// The port of "--guests" (-1: the guests' settings say) or "--guests=PORT" (0 to 65535);
// nothing for a value that is no port.
std::optional<int> guestsPortOption(std::string_view option);

// Shows a failed required file operation in a message box and ends the program with status 1.
void reportFileErrorAndEnd(const std::exception& error);

class ShellApplication : public QApplication {
    Q_OBJECT
public:
    ShellApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class Application {
public:
    // `userDataBase`: the folder that the user data folder lives in; `programData`: templates,
    // Image, Video, ImageRev.
    // `instanceKey` names the program for the one-copy test (tests use their own);
    // `synthOptions` choose the synthesizer's output (tests: the null output).
    Application(std::filesystem::path userDataBase, std::filesystem::path programData,
                std::string instanceKey = kApplicationTitle,
                media::MidiSynth::Options synthOptions = {});
    ~Application();

    // The start procedure. False when another copy runs: the program then ends, silently,
    // after handing `openFiles` (absolute paths) to that copy. Otherwise the synthesizer starts
    // loading its SoundFont (on its own thread) while the user is in the first windows, and
    // `openFiles` take the start-folder chooser's place (after the first-run setup when that
    // runs): the main window opens on the first file's folder and plays it.
    bool start(std::vector<std::filesystem::path> openFiles = {});

    // Files given to the program (a later start's hand-over): the main window stops what it
    // plays and plays the first; the start-folder chooser gives way to the main window on it;
    // the first-run setup ends in it instead of the chooser. A path the player does not open
    // is told in one message and changes nothing.
    void openFiles(std::vector<std::filesystem::path> paths);

    void openChooser();
    void openMainWindow();
    // Ends the program at once (status 0).
    void endProgram();

    window::SharedState& state() { return m_state; }
    FirstRunSetup* setupWindow() const { return m_setup.get(); }
    StartFolderChooser* chooser() const { return m_chooser.get(); }
    window::MainWindow* mainWindow() const { return m_main.get(); }
    media::MidiSynth* synth() const { return m_synth.get(); }

    // Tells a problem with files given to the program while no main window is open, over the
    // window in front (a box of its own before the first window); tests replace it.
    sources::Tell tell = [this](const QString& text) { sources::messageBox(frontWindow())(text); };
    // The program's window in front: the main window, else the chooser or the setup when shown;
    // null before the first. Boxes open over it (never over the singers' screen).
    QWidget* frontWindow() const;
    // Handed over with this start's files when another copy runs.
    LaunchActivation launchActivation;
    // --guests[=PORT]: the guests' server starts with the program (0: any free port; -1: the
    // port of the guests' settings) and its address goes to standard output.
    std::optional<int> guestsPort;
    guests::GuestsHost* guestsHost() const { return m_guests.get(); }

private:
    // The media device's standing problem (no SoundFont, say), shown once over the window.
    void showDeviceProblem(const QString& message);
    // A warning over the main window, named `name`, that does not stop what plays.
    void showOnWindow(const QString& name, const QString& message);
    // After the first-run setup, or at once: the main window on a file given at the start,
    // else the chooser.
    void openChooserOrFile();
    // False, after telling why, when `path` is no file the player plays.
    bool playable(const std::filesystem::path& path);
    // The main window on `file`'s folder, as if it had been chosen, playing `file`.
    void openMainWindowOn(const std::filesystem::path& file);
    // The next waiting message of a later start: one per turn of the event loop.
    void takeHandOver();
    void handleHandOver(const platform::HandOver& handOver);
    // The window in front (main window, chooser or setup) comes forward, with the desktop's
    // permission that a later start passed on.
    void comeForward(const platform::HandOver& handOver);
    // The karaoke files' side of the main window opens `paths`.
    void openOnWindow(const std::vector<std::filesystem::path>& paths);

    std::filesystem::path m_userDataBase;
    std::filesystem::path m_programData;
    std::string m_instanceKey;
    media::MidiSynth::Options m_synthOptions;
    window::SharedState m_state;
    std::unique_ptr<platform::SingleInstance> m_instance;
    // Where the one-copy channel's thread posts "a message waits".
    std::unique_ptr<QObject> m_handOverContext;
    bool m_takingHandOver = false;
    // Hand-overs that name nothing to play, told in one box.
    std::unique_ptr<OpenProblemBox> m_openProblems;
    // Files given at the start, waiting for the first-run setup to end.
    std::vector<std::filesystem::path> m_pending;
    // Before the windows: the main window's media device borrows it.
    std::unique_ptr<media::MidiSynth> m_synth;
    bool m_problemShown = false;
    std::unique_ptr<FirstRunSetup> m_setup;
    std::unique_ptr<StartFolderChooser> m_chooser;
    std::unique_ptr<window::MainWindow> m_main;
    // Starts the guests' server (made on first use); false when it cannot listen.
    bool startGuests(int port);
    // A later start's "--guests": the server on (unless it runs), the switch and the host's
    // window follow.
    void turnGuestsOn(int port);
    void showGuestsWindow();
    // The "Гости" switch of the main window and the host's window it opens.
    void addGuestsSwitch();
    std::unique_ptr<guests::GuestsHost> m_guests;
    std::unique_ptr<guests::GuestsWindow> m_guestsWindow;
    // The guests' address on the karaoke screen while no song plays, and their turns between
    // songs: once both the server and the main window are there.
    void attachGuestsToWindow();
    QPointer<guests::GuestsScreenCode> m_screenCode;
    // Guests' songs between the sequence's songs.
    QPointer<guests::GuestTurns> m_turns;
};

}  // namespace melodrix::shell
