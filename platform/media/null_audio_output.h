// A sound output without a device: a thread that asks its source for blocks of samples and throws
// them away at real-time pace, so that everything timed by rendered samples runs exactly as with a
// sound card. It sleeps while the source has nothing to play. Plain C++.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/media/audio_output.h"

namespace melodrix::media {

class NullAudioOutput : public AudioOutput {
public:
    static constexpr int kBlockFrames = 256;  // 5.8 ms at 44.1 kHz

    // pace: 1 = real time, k > 1 = k times faster, 0 = no pacing at all.
    NullAudioOutput(double sampleRate, double pace, Render render);
    ~NullAudioOutput() override;  // stops and joins the thread
    NullAudioOutput(const NullAudioOutput&) = delete;
    NullAudioOutput& operator=(const NullAudioOutput&) = delete;

    std::string name() const override { return "null"; }
    void wake() override;
    void silence() override {}
    // A block counts as heard once it is handed out, which is after its duration has passed.
    std::int64_t heardFrames() const override { return m_rendered.load(); }

private:
    void run();

    double m_sampleRate;
    double m_pace;
    Render m_render;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::uint64_t m_wakes = 0;
    bool m_quit = false;
    std::atomic<std::int64_t> m_rendered{0};
    std::thread m_thread;
};

}  // namespace melodrix::media
