#!/usr/bin/env bash
# Regenerates the sample pages of this folder: synthetic 300 dpi scans made
# from text rendered with DejaVu fonts (Debian: fonts-dejavu-core) and
# ImageMagick (Debian: imagemagick), with scan-like degradations: uneven
# paper, shading, optical blur, sensor noise, a stain, highlighter marks and
# a coloured stamp.  Deterministic: the noise is seeded.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

width=760   # 2.5 inches at 300 dpi
im() { convert -density 300 -units PixelsPerInch "$@"; }

letter='Dear customer, thank you for your order of 14 March. The parts listed below were shipped today by road freight and should reach your warehouse within three working days. Please check the delivery against this note and report any missing or damaged items to our office before the end of the month. Invoice 2207-B covers items 1 to 6; the remaining items follow with the second delivery.'
report='Quarterly figures: sales in the northern region rose by 4.2 percent while costs stayed level. The new depot at Harlow opened in May and now serves 38 customers. Staff training continues in the autumn; dates will be sent to each team leader by the end of June. Stock counts agree with the ledger except for two pallets of fasteners, which were found and booked on 3 July.'
notes='Minutes of the meeting held on Tuesday 9 April at the main office. Present: the chair, the treasurer and five members. The accounts for last year were approved. The roof repair will be put out to tender in the summer and the garden path is to be relaid before winter. The next meeting will be on the first Tuesday of October at seven in the evening. Members are asked to send items for the agenda two weeks before.'

# Text layer: black glyphs on white, `$1` points, font `$2`, text `$3`.
text_layer() {
  im -size ${width}x -background white -fill black -font "$2" -pointsize "$1" caption:"$3" \
     -bordercolor white -border 40 -depth 8 "$4"
}

# office-gray.png: standard office letter, slightly gray paper with a gentle
# shade, a coffee-ring stain, blur and light noise.  8-bit gray.
text_layer 9 DejaVu-Serif "$letter" "$work/letter.png"
size=$(identify -format '%wx%h' "$work/letter.png")
im -size "$size" gradient:'gray(92%)-gray(86%)' -rotate 90 -resize "$size!" "$work/paper.png"
im -size "$size" xc:white -fill none -stroke 'gray(78%)' -strokewidth 14 -draw 'ellipse 760,300 120,105 0,360' \
   -blur 0x6 "$work/stain.png"
im "$work/paper.png" "$work/letter.png" -compose multiply -composite "$work/stain.png" -compose multiply -composite \
   -blur 0x0.7 -seed 11 -attenuate 0.01 +noise Impulse -colorspace Gray -depth 8 office-gray.png

# faint-gray.png: faded print (ink at about 60 % gray) on light paper.  8-bit gray.
text_layer 9 DejaVu-Sans "$report" "$work/report.png"
size=$(identify -format '%wx%h' "$work/report.png")
im "$work/report.png" +level 58%,100% -fill 'gray(90%)' -colorize 0 \
   \( -size "$size" xc:'gray(91%)' \) -compose multiply -composite \
   -blur 0x0.8 -seed 12 -attenuate 0.01 +noise Impulse -colorspace Gray -depth 8 faint-gray.png

# shaded-dense.png: dense small print with a dark shadow towards the binding
# on the left (paper from about 35 % to 88 % gray).  8-bit gray.
text_layer 7 DejaVu-Sans-Condensed "$notes" "$work/notes.png"
size=$(identify -format '%wx%h' "$work/notes.png")
im -size "$size" gradient:'gray(38%)-gray(88%)' -rotate 270 -resize "$size!" -sigmoidal-contrast 3x20% "$work/shade.png"
im "$work/shade.png" "$work/notes.png" -compose multiply -composite \
   -blur 0x0.7 -seed 13 -attenuate 0.01 +noise Impulse -colorspace Gray -depth 8 shaded-dense.png

# highlight-colour.png: a letter with yellow and green highlighter marks over
# two lines, a red stamp and a blue signature stroke below the text.  24-bit
# colour.  Lines of 8-point type at 300 dpi are 39 pixels apart.
text_layer 8 DejaVu-Serif "$letter" "$work/letter8.png"
im "$work/letter8.png" -gravity south -background white -splice 0x150 "$work/letter8.png"
size=$(identify -format '%wx%h' "$work/letter8.png")
line() { echo $((40 + 39 * $1 + 4)),$((40 + 39 * $1 + 38)); }
IFS=, read -r a1 b1 <<<"$(line 1)"
IFS=, read -r a5 b5 <<<"$(line 5)"
im -size "$size" xc:'rgb(240,236,225)' \
   -fill 'rgb(255,238,80)' -draw "rectangle 40,$a1 560,$b1" \
   -fill 'rgb(150,232,150)' -draw "rectangle 180,$a5 720,$b5" "$work/marks.png"
im -size "$size" xc:none -stroke 'rgb(200,40,40)' -strokewidth 6 -fill none -draw 'circle 660,420 660,345' \
   -stroke none -fill 'rgb(200,40,40)' -font DejaVu-Sans-Bold -pointsize 10 -annotate -12x-12+600+445 'PAID' \
   -channel A -evaluate multiply 0.8 +channel "$work/stamp.png"
im -size "$size" xc:none -stroke 'rgb(30,50,170)' -strokewidth 4 -fill none \
   -draw "bezier 60,$((${size#*x} - 60)) 160,$((${size#*x} - 140)) 240,$((${size#*x} - 10)) 360,$((${size#*x} - 90))" \
   "$work/pen.png"
im "$work/marks.png" "$work/letter8.png" -compose multiply -composite "$work/stamp.png" -compose over -composite \
   "$work/pen.png" -compose over -composite -blur 0x0.7 -type TrueColor -depth 8 highlight-colour.png

# form-colour.png: a form printed in red (boxes and labels, to be dropped)
# filled in with black type.  24-bit colour.
im -size 760x520 xc:'rgb(248,246,240)' -stroke 'rgb(215,60,60)' -strokewidth 3 -fill none \
   -draw 'rectangle 30,40 730,130' -draw 'rectangle 30,170 730,260' -draw 'rectangle 30,300 370,390' \
   -draw 'rectangle 400,300 730,390' -draw 'line 30,470 730,470' \
   -stroke none -fill 'rgb(215,60,60)' -font DejaVu-Sans -pointsize 6 \
   -annotate +40+65 'NAME' -annotate +40+195 'ADDRESS' -annotate +40+325 'DATE' -annotate +410+325 'AMOUNT' \
   -annotate +40+500 'SIGNATURE' \
   -fill black -font DejaVu-Sans-Mono -pointsize 11 \
   -annotate +60+115 'Jane Smith' -annotate +60+245 '12 Mill Lane, Oxford' -annotate +60+375 '03/07/2026' \
   -annotate +430+375 '1,250.00' \
   -blur 0x0.7 -type TrueColor -depth 8 form-colour.png
