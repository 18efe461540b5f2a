# The Windows package, as `cpack -G ZIP` makes it in the build folder: one
# folder holding exactly vornik.exe, the README, the licence and the manual
# page as plain text; vornik.exe needs no DLL beyond the ones every Windows
# has, and run from the package (under the emulator) it gives the built
# command's bytes.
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
printf './%s/LICENSE\n./%s/README.md\n./%s/vornik.exe\n./%s/vornik.txt\n' \
  "$name" "$name" "$name" "$name" | diff - "$work/files" ||
  fail "the package holds other files than vornik.exe, the licence and the two texts"
root=$work/unzipped/$name
cmp "$root/README.md" "$src/README.md" || fail "packaged README differs"
cmp "$root/LICENSE" "$src/LICENSE" || fail "packaged LICENSE differs"

# The page as text any editor or console shows: printable ASCII only (no
# backspaced emphasis), with the page's own sections.
LC_ALL=C grep -n '[^[:print:]]' "$root/vornik.txt" && fail "vornik.txt holds other than plain text"
grep -q '^EXIT STATUS' "$root/vornik.txt" || fail "vornik.txt lacks the EXIT STATUS section"
grep -q 'vornik - ' "$root/vornik.txt" || fail "vornik.txt lacks the NAME line"

"$objdump" -p "$root/vornik.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' >"$work/dlls"
echo "vornik.exe imports: $(tr '\n' ' ' <"$work/dlls")"
[ -s "$work/dlls" ] || fail "no import table read from vornik.exe"
# Windows' own libraries only: the C++ runtime, libgcc and winpthread are
# linked in, so nothing needs to be shipped beside the program.
system_dlls='kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|ntdll'
if grep -v -i -x -E "($system_dlls)\.dll" "$work/dlls"; then
  fail "vornik.exe needs the DLLs above, which Windows does not have"
fi

cp "$src/examples/speech.raw" "$work/speech.raw"
(cd "$work" && "$@" "$root/vornik.exe" speech.raw packaged.raw 400 14 9 1) ||
  fail "packaged vornik.exe failed"
(cd "$work" && "$@" "$vornik" speech.raw built.raw 400 14 9 1) || fail "built vornik.exe failed"
cmp "$work/packaged.raw" "$work/built.raw" || fail "packaged vornik.exe gives other bytes"
status=0
"$@" "$root/vornik.exe" >/dev/null || status=$?
[ "$status" = 1 ] || fail "packaged vornik.exe without arguments ends with $status, not 1"
echo "package $name.zip: vornik.exe, LICENSE, README.md, vornik.txt"
