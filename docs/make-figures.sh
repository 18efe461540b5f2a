#!/bin/sh
# Draws the README's pictures of what the command does to the sound:
#   docs/speech-before.png, docs/speech-after.png
#       sox spectrograms of examples/speech.raw before and after the command
#       with the quick start's settings (400 14 9 1). The source is padded
#       with 1500 samples of silence at each end so that it lines up in time
#       with the output, which opens and closes with its 1500-sample segments.
#   docs/block-harmonics.png
#       the magnitude spectrum of one block before and after the command.
#       The block is 4096 samples of a steady vowel from the example speech,
#       given to the command as a source of its own (distort 1, click 0, so
#       the clipping stays mild and the segments are silent). The "after"
#       curve is the command's own output: the 4096 bytes after its opening
#       segment. Both curves are of the block's first half, the 2048 samples
#       the command transforms together, under a Hann window, by a direct
#       DFT in awk, in dB below each curve's own peak.
# Usage: docs/make-figures.sh [COMMAND]  (default: build/app/vornik)
# Needs sox, gnuplot-nox, awk and od (Debian: apt-get install sox gnuplot-nox).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
vornik=${1:-$here/../build/app/vornik}
speech=$here/../examples/speech.raw
raw="-t raw -e signed-integer -b 8 -c 1 -r 8000"
block_offset=17920  # the loudest vowel of the example, in samples

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

spectrogram() {  # raw-file png title
  # shellcheck disable=SC2086  # $raw is a list of options
  sox $raw "$1" -n spectrogram -x 800 -y 257 -z 90 -t "$3" -c "" -o "$2"
}

sox $raw "$speech" $raw "$tmp/padded.raw" pad 1500s 1500s
"$vornik" "$speech" "$tmp/after.raw" 400 14 9 1
spectrogram "$tmp/padded.raw" "$here/speech-before.png" "examples/speech.raw"
spectrogram "$tmp/after.raw" "$here/speech-after.png" "vornik examples/speech.raw ... 400 14 9 1"

tail -c +$((block_offset + 1)) "$speech" | head -c 4096 >"$tmp/block.raw"
"$vornik" "$tmp/block.raw" "$tmp/block-out.raw" 400 14 1 0
tail -c +1501 "$tmp/block-out.raw" | head -c 4096 >"$tmp/block-after.raw"

# Prints "hertz dB" for bins 0 to 204 (0 to 797 Hz) of the first 2048
# samples of a raw file.
half_block_spectrum() {
  head -c 2048 "$1" | od -An -v -t d1 -w1 | awk '
    { x[n++] = $1 }
    END {
      N = 2048; pi = atan2(0, -1)
      for (t = 0; t < N; t++) {
        c[t] = cos(2 * pi * t / N); s[t] = sin(2 * pi * t / N)
        x[t] *= 0.5 - 0.5 * c[t]
      }
      for (k = 0; k <= 204; k++) {
        re = 0; im = 0
        for (t = 0; t < N; t++) { i = (k * t) % N; re += x[t] * c[i]; im -= x[t] * s[i] }
        m[k] = sqrt(re * re + im * im); if (m[k] > peak) peak = m[k]
      }
      for (k = 0; k <= 204; k++) {
        db = m[k] > 0 ? 20 * log(m[k] / peak) / log(10) : -100
        printf "%.4f %.2f\n", k * 8000 / N, (db < -100 ? -100 : db)
      }
    }'
}

half_block_spectrum "$tmp/block.raw" >"$tmp/before.dat"
half_block_spectrum "$tmp/block-after.raw" >"$tmp/after.dat"

gnuplot <<EOF
set terminal pngcairo size 900,420 font "sans,10"
set output "$here/block-harmonics.png"
set title "One block of a vowel: spectrum before and after (first 2048 samples, 8000 samples/s)"
set xlabel "frequency (Hz)"
set ylabel "dB below peak"
set xrange [0:800]
set yrange [-70:3]
set xtics 50
set grid xtics
set key top right
plot "$tmp/before.dat" with lines lw 1.5 lc rgb "#1f5fbf" title "source block", \
     "$tmp/after.dat" with lines lw 1.5 lc rgb "#d03020" \
       title "after vornik (five bins = 19.5 Hz up)"
EOF
echo "wrote $here/speech-before.png $here/speech-after.png $here/block-harmonics.png"
