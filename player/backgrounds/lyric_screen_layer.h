// The lyric screen widget's background layer as the backgrounds see it.
#pragma once

#include "player/backgrounds/background_layer.h"

namespace melodrix::playback {
class LyricScreenWidget;
}

namespace melodrix::backgrounds {

class LyricScreenLayer : public BackgroundLayer {
public:
    // `screen` must outlive the layer.
    explicit LyricScreenLayer(playback::LyricScreenWidget& screen) : m_screen(screen) {}

    void showVideoFrame(const QImage& frame) override;
    void handOverPreparedPicture(const QImage& picture) override;
    void setPicture(const QImage& picture) override;

private:
    playback::LyricScreenWidget& m_screen;
};

}  // namespace melodrix::backgrounds
