/*
 * Replaces the default message handlers of FluidSynth and libasound with functions that forward to
 * one Qt logging category. Every message is logged at debug level, which the category leaves off
 * by default.
 */
#include "platform/media/sound_library_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

namespace melodrix::media {

Q_LOGGING_CATEGORY(soundLog, "melodrix.sound", QtInfoMsg)

namespace {

void fluidMessage(int level, const char* message, void*) {
    // FluidSynth's levels grow less severe as they rise, so this takes in FLUID_PANIC too.
    if (level <= FLUID_ERR)
        qCDebug(soundLog, "FluidSynth error: %s", message);
    else
        qCDebug(soundLog, "FluidSynth: %s", message);
}

// libasound's handler is variadic C; it prints to stderr unless replaced.
void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...) {
    // Skips the formatting when nobody would see the text.
    if (!soundLog().isDebugEnabled()) return;
    // Longer messages are cut to 511 characters and the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(soundLog, "ALSA %s:%d (%s): %s", file, line, function, text);
}

}  // namespace

void routeSoundLibraryLogs() {
    static std::once_flag once;
    // A second caller arriving meanwhile waits until the handlers are in place.
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, fluidMessage, nullptr);
        snd_lib_error_set_handler(alsaMessage);
    });
}

}  // namespace melodrix::media
