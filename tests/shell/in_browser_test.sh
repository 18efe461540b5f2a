# The README's page recipe, run as written in a fresh copy of the sources,
# with apt-get and sudo replaced by stand-ins that log what they are asked:
# its first line must install the build and web groups and build the page
# into build-web/page, whose module gives the command's bytes; its second
# line must serve that folder, on this machine only, at the address the
# README gives. Nothing it leaves is seen by git. CI's web step runs it (with
# the web group's tools), not the default test command.
. "$(dirname "$0")/common.sh"
need git cmake emcc node python3 dpkg
code=$(recipe in-browser)
[ "$(printf '%s\n' "$code" | wc -l)" = 2 ] || fail "the page's recipe is not two lines"
build_line=$(printf '%s\n' "$code" | sed -n 1p)
serve_line=$(printf '%s\n' "$code" | sed -n 2p)

clone=$work/clone
copy_sources "$clone"
use_package_stand_ins
(cd "$clone" && bash -e -c "$build_line") >"$work/out" 2>&1 ||
  { cat "$work/out" >&2; fail "the recipe's build failed"; }
installed_packages >"$work/packages"
for group in build web; do
  for package in $(sh "$src/scripts/install-packages" --list "$group"); do
    grep -q -x -F "$package" "$work/packages" || fail "the recipe does not install $package"
  done
done
# The web group holds every tool that the page's build and tests run.
for tool in emcc node chromium chromedriver; do
  path=$(command -v "$tool") || fail "$tool is not installed here"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | sed -n '1s/:.*//p')
  grep -q -x -F "$owner" "$work/packages" || fail "the recipe installs none of $owner, which holds $tool"
done

page=$clone/build-web/page
for file in index.html page.js worker.js vornik-process.js vornik-command.js vornik-command.wasm \
    service-worker.js LICENSE; do
  [ -s "$page/$file" ] || fail "the recipe's build has no $file"
done
"$vornik" "$src/examples/speech.raw" "$work/expected.wav" 400 14 9 1
timeout -k 5 60 node -e '
  const [page, source, out] = process.argv.slice(1);
  require(page + "/vornik-process.js").process(require("fs").readFileSync(source), { name: "speech.raw" })
    .then((r) => require("fs").writeFileSync(out, r.bytes));' \
  "$page" "$src/examples/speech.raw" "$work/page.wav" || fail "the built module failed"
cmp "$work/page.wav" "$work/expected.wav" || fail "the built page gives other bytes than the command"

# The server, as the README starts it, until it has answered.
address=$(printf '%s\n' "$serve_line" | sed -n 's/.*--bind \([0-9.]*\) \([0-9]*\)$/\1:\2/p')
[ "$address" = 127.0.0.1:8000 ] || fail "the recipe serves at $address, not 127.0.0.1:8000"
if python3 -c 'import socket; socket.create_connection(("127.0.0.1", 8000), timeout=2)' 2>/dev/null; then
  echo "SKIP: something else already answers at 127.0.0.1:8000, where the recipe serves the page"
  exit 0
fi
(cd "$clone" && exec timeout -k 5 120 bash -c "exec $serve_line") >"$work/server.log" 2>&1 &
server=$!
fetch() {  # path output
  python3 -c 'import sys, urllib.request
sys.stdout.buffer.write(urllib.request.urlopen("http://127.0.0.1:8000" + sys.argv[1], timeout=5).read())' \
    "$1" >"$2" 2>/dev/null
}
tries=0
until fetch / "$work/index.html"; do
  tries=$((tries + 1))
  [ "$tries" -lt 300 ] || { kill "$server"; fail "the recipe's server did not answer"; }
  kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; fail "the recipe's server ended"; }
  sleep 0.2
done
fetch /vornik-command.wasm "$work/served.wasm" || { kill "$server"; fail "no wasm served"; }
kill "$server"
wait "$server" 2>/dev/null || true
cmp "$work/index.html" "$page/index.html" || fail "the server gives another page"
cmp "$work/served.wasm" "$page/vornik-command.wasm" || fail "the server gives another wasm"
left=$(git -C "$clone" ls-files --others --exclude-standard)
[ -z "$left" ] || fail "the recipe leaves files git does not ignore: $left"
echo "page recipe: installs build and web, builds the page with the command's bytes, serves it"
