// A sound output without a device: a thread that asks its source for blocks of samples and throws
// them away at real-time pace, so that everything timed by rendered samples runs exactly as with a
// sound card. It sleeps while the source has nothing to play. Plain C++.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace melodrix::media {

class NullAudioOutput {
public:
    // Renders `frames` stereo frames into the two buffers; returns false when there is nothing to
    // play (the output then sleeps until wake()). Called on the output's thread only.
    using Render = std::function<bool(float* left, float* right, int frames)>;

    static constexpr int kBlockFrames = 256;  // 5.8 ms at 44.1 kHz

    // pace: 1 = real time, k > 1 = k times faster, 0 = no pacing at all.
    NullAudioOutput(double sampleRate, double pace, Render render);
    ~NullAudioOutput();  // stops and joins the thread
    NullAudioOutput(const NullAudioOutput&) = delete;
    NullAudioOutput& operator=(const NullAudioOutput&) = delete;

    // Tells a sleeping output that its source has something to play. Any thread.
    void wake();

private:
    void run();

    double m_sampleRate;
    double m_pace;
    Render m_render;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::uint64_t m_wakes = 0;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace melodrix::media
