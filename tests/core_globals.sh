#!/bin/sh
# The core keeps no state of its own between calls: every object in its
# writable sections (.data, .bss and the thread-local ones) is one of the
# tables built once per process, whichever thread asks first, and then only
# read, or the guard the C++ runtime keeps for building it. Anything else
# there would be shared by every engine of a process.
#   core_globals.sh OBJDUMP ARCHIVE
set -eu
objdump=$1
archive=$2
once_built='twiddle_table()::table
fade_table()::table
best_cpu_path()::best
(anonymous namespace)::wide_units()::units'

# Each object symbol of a writable section, as "SECTION NAME". .data.rel.ro
# is written only by the loader, before the program runs.
writable=$("$objdump" -t -C "$archive" | awk '
  $0 ~ /[ \t]O[ \t]/ {
    for (i = 1; i <= NF; i++) if ($i ~ /^\./) break
    section = $i
    if (section ~ /^\.data\.rel\.ro/) next
    if (section !~ /^\.(data|bss|tdata|tbss)/) next
    name = $(i + 2)
    for (j = i + 3; j <= NF; j++) name = name " " $j
    print section " " name
  }')
[ -n "$writable" ] || { echo "no writable object at all: does $objdump read $archive?" >&2; exit 1; }

bad=0
printf '%s\n' "$writable" | while IFS= read -r line; do
  name=${line#* }
  name=${name#guard variable for }
  if ! printf '%s\n' "$once_built" | grep -q -x -F "$name"; then
    echo "mutable global in the core: $line" >&2
    exit 1
  fi
done || bad=1
[ "$bad" = 0 ] || exit 1
echo "the core's writable objects are only its once-built tables and their guards:"
printf '%s\n' "$writable"
