#include "platform/media/null_audio_output.h"

#include <chrono>
#include <vector>

namespace melodrix::media {

NullAudioOutput::NullAudioOutput(double sampleRate, double pace, Render render)
    : m_sampleRate(sampleRate), m_pace(pace), m_render(std::move(render)) {
    m_thread = std::thread([this] { run(); });
}

NullAudioOutput::~NullAudioOutput() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_condition.notify_all();
    m_thread.join();
}

void NullAudioOutput::wake() {
    {
        std::lock_guard lock(m_mutex);
        ++m_wakes;
    }
    m_condition.notify_all();
}

void NullAudioOutput::run() {
    using Clock = std::chrono::steady_clock;
    std::vector<float> block(2 * kBlockFrames);
    std::uint64_t seenWakes = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_condition.wait(lock, [&] { return m_quit || m_wakes != seenWakes; });
            if (m_quit) return;
            seenWakes = m_wakes;
        }
        // A block is handed out only once its whole duration has passed on the wall clock, as a
        // sound card would have played it: what the source counts as played is never ahead.
        const auto origin = Clock::now();
        std::uint64_t rendered = 0;
        for (;;) {
            if (m_pace > 0) {
                const double seconds = (rendered + kBlockFrames) / (m_sampleRate * m_pace);
                std::this_thread::sleep_until(origin + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(seconds)));
            }
            {
                std::lock_guard lock(m_mutex);
                if (m_quit) return;
            }
            if (!m_render(block.data(), kBlockFrames)) break;
            rendered += kBlockFrames;
            m_rendered += kBlockFrames;
        }
    }
}

}  // namespace melodrix::media
