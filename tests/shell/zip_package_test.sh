# The Windows package, as `cpack -G ZIP` makes it in the build folder: one
# folder holding exactly vornik.exe, the README, the licence, the manual
# page as plain text and the Windows note, the texts with CRLF line ends,
# and the plugins (the LV2 bundle vornik.lv2/ and ladspa/vornik.dll);
# vornik.exe and the plugins need no DLL beyond the ones every Windows has,
# each plugin exports its descriptor alone, and run from the package (under
# the emulator) vornik.exe gives the built command's bytes.
#   zip_package_test.sh SOURCE_DIR BUILD_DIR COMMAND VERSION OBJDUMP EMULATOR...
# COMMAND is the built vornik.exe; EMULATOR runs a Windows program.
. "$(dirname "$0")/common.sh"
objdump=$5
shift 5
need cpack cmake "$objdump"
name=vornik-$version-win64
zip=$build/$name.zip
rm -f "$build"/vornik-*.zip

(cd "$build" && cpack -G ZIP) >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "cpack -G ZIP"; }
[ -f "$zip" ] || { ls "$build" >&2; fail "no $name.zip in the build folder"; }

mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "cannot unpack $name.zip"
(cd "$work/unzipped" && find . -type f | sort) >"$work/files"
for file in LICENSE README.md WINDOWS.txt ladspa/vornik.dll vornik.exe vornik.lv2/manifest.ttl \
  vornik.lv2/vornik.dll vornik.lv2/vornik.ttl vornik.txt; do
  echo "./$name/$file"
done | sort | diff - "$work/files" ||
  fail "the package holds other files than vornik.exe, the licence, the three texts and the plugins"
root=$work/unzipped/$name

# Every text ends each line with CRLF, and says what its source says.
for text in LICENSE README.md WINDOWS.txt vornik.txt; do
  [ -s "$root/$text" ] || fail "$text is empty"
  tr -d '\r' <"$root/$text" >"$work/$text.lf"
  awk '!/\r$/ { print FILENAME ":" NR ": no CR before the line end"; bad = 1 } END { exit bad }' \
    "$root/$text" || fail "$text has lines without CRLF"
  [ "$(wc -c <"$root/$text")" = $(($(wc -c <"$work/$text.lf") + $(wc -l <"$work/$text.lf"))) ] ||
    fail "$text has a CR that ends no line"
done
cmp "$work/README.md.lf" "$src/README.md" || fail "packaged README differs"
cmp "$work/LICENSE.lf" "$src/LICENSE" || fail "packaged LICENSE differs"

# The page as text any editor or console shows: printable ASCII only (no
# backspaced emphasis), with the page's own sections.
LC_ALL=C grep -n '[^[:print:]]' "$work/vornik.txt.lf" &&
  fail "vornik.txt holds other than plain text"
grep -q '^EXIT STATUS' "$work/vornik.txt.lf" || fail "vornik.txt lacks the EXIT STATUS section"
grep -q 'vornik - ' "$work/vornik.txt.lf" || fail "vornik.txt lacks the NAME line"
grep -q '(\.name\.vornik-XXXXXX)' "$work/vornik.txt.lf" ||
  fail "vornik.txt misspells the new file's name"

# The note is for Windows: its version is the package's, and it names
# nothing that only POSIX systems have.
grep -q "^Vornik $version on Windows\$" "$work/WINDOWS.txt.lf" || fail "WINDOWS.txt lacks its title"
grep -q "vornik-$version-win64" "$work/WINDOWS.txt.lf" || fail "WINDOWS.txt names another folder"
grep -n -E 'SIGPIPE|signal|umask|/dev/|xargs' "$work/WINDOWS.txt.lf" &&
  fail "WINDOWS.txt speaks of what only POSIX systems have"

"$objdump" -p "$root/vornik.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' >"$work/dlls"
echo "vornik.exe imports: $(tr '\n' ' ' <"$work/dlls")"
[ -s "$work/dlls" ] || fail "no import table read from vornik.exe"
# Windows' own libraries only: the C++ runtime, libgcc and winpthread are
# linked in, so nothing needs to be shipped beside the program.
system_dlls='kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|ntdll'
if grep -v -i -x -E "($system_dlls)\.dll" "$work/dlls"; then
  fail "vornik.exe needs the DLLs above, which Windows does not have"
fi

for plugin in vornik.lv2/vornik.dll:lv2_descriptor ladspa/vornik.dll:ladspa_descriptor; do
  dll=${plugin%%:*}
  "$objdump" -p "$root/$dll" >"$work/dll"
  sed -n 's/^[[:space:]]*DLL Name: //p' "$work/dll" >"$work/dlls"
  echo "$dll imports: $(tr '\n' ' ' <"$work/dlls")"
  [ -s "$work/dlls" ] || fail "no import table read from $dll"
  if grep -v -i -x -E "($system_dlls)\.dll" "$work/dlls"; then
    fail "$dll needs the DLLs above, which Windows does not have"
  fi
  sed -n '/Ordinal\/Name Pointer/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' "$work/dll" >"$work/exports"
  [ "$(cat "$work/exports")" = "${plugin#*:}" ] ||
    fail "$dll exports $(tr '\n' ' ' <"$work/exports"), not ${plugin#*:} alone"
done
grep -q 'lv2:binary <vornik.dll>' "$root/vornik.lv2/manifest.ttl" ||
  fail "the bundle's manifest does not name vornik.dll"

# The manifest Windows reads at start: paths of 260 characters and more.
LC_ALL=C grep -a -q '<longPathAware[^>]*>true</longPathAware>' "$root/vornik.exe" ||
  fail "vornik.exe has no manifest declaring long paths"

cp "$src/examples/speech.raw" "$work/speech.raw"
(cd "$work" && "$@" "$root/vornik.exe" speech.raw packaged.raw 400 14 9 1) ||
  fail "packaged vornik.exe failed"
(cd "$work" && "$@" "$vornik" speech.raw built.raw 400 14 9 1) || fail "built vornik.exe failed"
cmp "$work/packaged.raw" "$work/built.raw" || fail "packaged vornik.exe gives other bytes"
status=0
"$@" "$root/vornik.exe" >/dev/null || status=$?
[ "$status" = 1 ] || fail "packaged vornik.exe without arguments ends with $status, not 1"
echo "package $name.zip: vornik.exe, LICENSE, README.md, WINDOWS.txt, vornik.txt and the plugins"
