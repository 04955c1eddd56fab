// media-play FILE [--seconds S]: the media device's "play" inspection as a program of its own.
#include "platform/media/inspect_play.h"

int main(int argc, char** argv) { return melodrix::media::runInspectPlay(argc - 1, argv + 1); }
