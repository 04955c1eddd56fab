#!/usr/bin/env bash
# Makes the program's own slide show pictures (Image) and background clips (Video) from nothing
# but ImageMagick and ffmpeg generators, so no picture or clip is kept in git. Deterministic
# (fixed seeds) and quick: a few seconds in all.
set -euo pipefail
data=${1:?usage: make_backgrounds.sh DATA_FOLDER}
images="$data/Image"
videos="$data/Video"
mkdir -p "$images" "$videos"
size=640x480

# Pictures: different enough in colour and shape that a change of slide is plain to see, and
# dark enough in the middle for the lyrics. BMP and JPG, the two kinds the list shows.
convert -size $size gradient:'#FF7E3D-#3A1C71' \
    -fill '#FFD36E' -draw 'circle 320,330 320,250' -blur 0x2 "$images/Sunset.jpg"
convert -size $size gradient:'#0B1D51-#1FA2A6' \
    -stroke '#BFEFFF' -strokewidth 3 -fill none \
    -draw 'path "M 0,300 Q 80,260 160,300 T 320,300 T 480,300 T 640,300"' \
    -draw 'path "M 0,360 Q 80,320 160,360 T 320,360 T 480,360 T 640,360"' \
    -draw 'path "M 0,420 Q 80,380 160,420 T 320,420 T 480,420 T 640,420"' "$images/Ocean.jpg"
convert -size $size gradient:'#0E2A12-#3E7B27' -fill '#123D16' \
    -draw 'polygon 60,480 140,200 220,480' -draw 'polygon 200,480 300,120 400,480' \
    -draw 'polygon 380,480 470,220 560,480' -draw 'polygon 520,480 600,260 680,480' \
    -type TrueColor "BMP3:$images/Forest.bmp"
convert -seed 7 -size $size plasma:'#050518-#2B1055' -blur 0x1 \
    -fill white -draw 'point 50,40 point 130,90 point 210,30 point 300,70 point 420,50' \
    -draw 'point 520,100 point 600,40 point 80,150 point 360,140 point 470,170' \
    -fill '#F4F1C9' -draw 'circle 540,90 540,60' "$images/Night.jpg"
convert -seed 3 -size $size plasma:'#00C9A7-#4B0082' -blur 0x6 \
    -type TrueColor "BMP3:$images/Aurora.bmp"
convert -size $size gradient:'#F6D365-#8E4A1F' -fill '#6B3A16' \
    -draw 'ellipse 200,470 260,90 180,360' -draw 'ellipse 500,480 220,70 180,360' \
    "$images/Desert.jpg"

# Clips: short, small, in the formats the clip list shows (MPEG and AVI). The picture only:
# the song is the sound.
ffmpeg -nostdin -loglevel error -y -f lavfi -i "mandelbrot=size=320x240:rate=25" -t 6 \
    -c:v mpeg1video -q:v 4 -f mpeg "$videos/Fractal.mpg"
ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "gradients=size=320x240:rate=25:speed=0.03:seed=5:nb_colors=4" -t 6 \
    -c:v mpeg4 -q:v 4 -f avi "$videos/Colours.avi"
