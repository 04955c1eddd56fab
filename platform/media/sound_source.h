// What the sound output plays: one source at a time (the MIDI synthesizer or a decoded audio file)
// is asked for the next stretch of sound whenever the output's back end wants more (pull model).
// Thread: render() runs on the output's render thread only (the back end's own thread), with the
// output's source lock held; the source guards its own state against its owner's thread.
// Units: stereo float frames, interleaved (left, right, ...), at SoundOutput::kSampleRate.
// Ownership: the output borrows the source; its owner detaches it (SoundOutput::detach) before
// destroying it, which also waits for a render in progress.
#pragma once

#include <cstdint>

namespace melodrix::media {

class SoundSource {
public:
    virtual ~SoundSource() = default;

    // Fills `frames` frames of `interleaved`. `firstFrame` is the output's count of frames
    // rendered before this call (over the output's life, counting only calls that returned true),
    // so that the source can tell later which of its sound is being heard. Returns false, leaving
    // the buffer untouched, when there is nothing to play; the output then rests until woken.
    // Must not call back into the output (its lock is held), must not block on the owner's thread.
    virtual bool render(float* interleaved, int frames, std::int64_t firstFrame) = 0;
};

}  // namespace melodrix::media
