// The arithmetic of the backgrounds, free of windows: which picture the slide show draws, how the
// picture state moves on a timer tick (the page turn that takes a ready picture is the karaoke
// screen's), which clip follows which, and how the period selector sets the timer. The backgrounds
// panel applies these rules to its controls.
#pragma once

#include "player/window/shared_state.h"

namespace melodrix::backgrounds {

using window::PictureState;

// Entry of a picture list of `count` entries for the draw `r` (0 <= r < 1): r × (count − 1)
// rounded to the nearest integer, halves to the even one, and 0 when that lies past the end. So
// the first and the last entry come up half as often as the others. -1 for an empty list.
int pickPictureIndex(float r, int count);

// What a tick of the slide timer does in `state`.
enum class SlideStep {
    Prepare,    // idle: draw a picture and stretch it into the off-screen buffer (→ prepared)
    Save,       // prepared: write PIC.BMP (→ saved)
    MarkReady,  // saved: → ready
    None,       // ready: wait for the page turn
};
SlideStep slideTimerStep(PictureState state);

// The clip after `current` in a list of `count` clips, the first one after the last.
int nextClipIndex(int current, int count);

// The clip that switching to video clip mode selects for the stored `videoClipIndex`; a stored
// index outside the list (clips removed since) falls back to the first clip. -1 without clips.
int storedClipIndex(int videoClipIndex, int count);

// Interval of the slide timer in milliseconds for the period selector's entry (0 "10 сек.",
// 1 "20 сек.", 2 "30 сек."). A new picture needs three ticks plus the wait for a page turn, so
// the tick is 0.3 of the chosen period: "20 сек." keeps the classic 6000 ms. Entries outside
// the list count as "20 сек.".
int slideTimerIntervalMs(int periodEntry);

}  // namespace melodrix::backgrounds
