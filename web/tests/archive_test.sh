# The page's archive, as the target vornik_web_archive makes it in the web
# build folder: one folder, vornik-VERSION-web, holding exactly the page's
# files and the licence, each the same as the built page's.
#   sh web/tests/archive_test.sh SOURCE_DIR WEB_BUILD_DIR VERSION
set -eu
src=$1
build=$2
version=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
name=vornik-$version-web
build=$(cd "$build" && pwd)
zip=$build/$name.zip
rm -f "$zip"
timeout -k 10 300 cmake --build "$build" --target vornik_web_archive >/dev/null ||
  fail "cmake --build $build --target vornik_web_archive"
[ -f "$zip" ] || fail "no $name.zip in $build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip") || fail "cannot unpack $name.zip"
(cd "$work" && find "./$name" -type f | sort) >"$work/files"
for file in LICENSE index.html page.css page.js service-worker.js vornik-command.js \
    vornik-command.wasm vornik-process.js worker.js; do
  echo "./$name/$file"
done | diff - "$work/files" || fail "the archive holds other files than the page's and the licence"
for file in $(cd "$build/page" && ls); do
  cmp "$build/page/$file" "$work/$name/$file" || fail "$file in the archive is not the built one"
done
cmp "$src/LICENSE" "$work/$name/LICENSE" || fail "the archive's LICENSE differs"
echo "archive $name.zip: the page's files and the licence"
