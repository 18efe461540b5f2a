# The README's figure recipe: the script draws its three pictures from the
# example speech with the built command, over the copies in a scratch docs/.
. "$(dirname "$0")/common.sh"
need sox gnuplot file
cp -R "$src/docs" "$work/docs"
for png in speech-before speech-after block-harmonics; do
  : >"$work/docs/$png.png"
done

run_recipe figures >/dev/null

check_png() {  # name width height
  description=$(file -b "$work/docs/$1.png")
  case $description in
    "PNG image data, $2 x $3,"*) ;;
    *) fail "$1.png is not a $2 x $3 picture: $description" ;;
  esac
}
check_png speech-before 944 355
check_png speech-after 944 355
check_png block-harmonics 900 420
echo "figures drawn"
