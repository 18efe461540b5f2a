#!/usr/bin/env bash
# Builds FFTW (single precision) from Debian's own source package with the
# codelets Debian's build leaves out, AVX2 and AVX-512, into the build folder,
# where vornik-bench finds it and reports against it:
#
#   bench/build-tuned-fftw.sh [BUILD_FOLDER]     (build/ unless given)
#
# gives BUILD_FOLDER/fftw-tuned/avx2 (SSE2, AVX and AVX2 codelets: FFTW's best
# on a processor without AVX-512) and BUILD_FOLDER/fftw-tuned/avx512 (AVX-512
# as well). Optional, not part of CI; needs the network to Debian's archive,
# a C compiler, make and dpkg-source (dpkg-dev). The source comes through
# apt-get with a list of its own kept in the build folder, so the system's
# package sources stay as they are: apt checks the package against Debian's
# signed index, and dpkg-source checks its parts against the package.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
top=$build/fftw-tuned
apt=$top/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$top/download"

cat >"$apt/sources.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(-o "Dir::Etc::SourceList=$apt/sources.sources" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
# As root, apt fetches as the user _apt, who may not write into this folder.
[ "$(id -u)" != 0 ] || apt_options+=(-o APT::Sandbox::User=root)

apt-get "${apt_options[@]}" update
(cd "$top/download" && apt-get "${apt_options[@]}" source --download-only fftw3)
rm -rf "${top:?}/source"
dpkg-source -x "$top"/download/fftw3_*.dsc "$top/source"

# The same build for both, with more codelets for the second.
for width in avx2 avx512; do
  codelets=(--enable-sse2 --enable-avx --enable-avx2)
  [ "$width" = avx2 ] || codelets+=(--enable-avx512)
  rm -rf "${top:?}/build-$width" "${top:?}/$width"
  mkdir -p "$top/build-$width"
  (cd "$top/build-$width" &&
    "$top/source/configure" --prefix="$top/$width" --enable-float --enable-shared --disable-static \
      --disable-fortran --disable-doc "${codelets[@]}" CFLAGS=-O3 >configure.log &&
    make -j 4 >make.log && make install >install.log)
  echo "built $top/$width/lib/libfftw3f.so"
done
