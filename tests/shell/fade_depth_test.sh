# The fade's depth as the README and the manual page give it: a steady 500 Hz
# sine (made with sox) comes out with peaks of 127, which fall at each join
# of half-blocks, every 2048 samples, to 2 or 3 at distort 1, to about 26 at
# distort 9 and to about 95 at distort 32.
. "$(dirname "$0")/common.sh"
need sox od awk
sox -n -D -t raw -e signed-integer -b 8 -c 1 -r 8000 "$work/sine.raw" synth 2 sine 500 gain -1

# Prints "least peak at a join, least peak between joins": peaks of 16
# samples (two cycles) over the processed samples, those that start within
# 200 samples of a join at 2048, 4096, ... against all the others.
join_and_steady_peaks() {
  tail -c +1501 "$1" | head -c 16000 | od -An -v -td1 -w1 | awk '
    { v = $1 + 0; x[n++] = v < 0 ? -v : v }
    END {
      joins = 999; steady = 999
      for (i = 0; i + 16 <= n; i++) {
        p = 0
        for (j = i; j < i + 16; j++) if (x[j] > p) p = x[j]
        near = 0
        for (b = 2048; b < n; b += 2048) if (i > b - 216 && i < b + 200) near = 1
        if (near) { if (p < joins) joins = p }
        else if (i > 216 && p < steady) steady = p
      }
      print joins, steady
    }'
}

for row in "1 2 3" "9 24 28" "32 90 100"; do
  set -- $row
  "$vornik" "$work/sine.raw" "$work/out.raw" 400 14 "$1" 0
  set -- $row $(join_and_steady_peaks "$work/out.raw")
  [ "$5" = 127 ] || fail "distort $1: the sine comes out with peaks of $5 between the joins, not 127"
  [ "$4" -ge "$2" ] && [ "$4" -le "$3" ] ||
    fail "distort $1: the peak falls to $4 at the joins, not $2 to $3 as documented"
  echo "distort $1: peaks of 127 fall to $4 at the joins"
done
