# The README's recipe for several hosts, run as written: GNU parallel sends
# samples to the hosts alpha and beta through ssh and rsync and keeps some on
# this computer (`:`). Here `ssh` is a stand-in on PATH that "logs in" to a
# host by running the command in a folder of that host's own, as its home,
# with the bare environment an ssh command gets; rsync and parallel are the
# real ones. Every sample, names with blanks and quotes too, must come back
# with the bytes of a run on its own, the hosts must be left empty, the
# samples unchanged, and a failed run must show in parallel's status.
# A real network, keys and remote installs are not exercised here.
. "$(dirname "$0")/common.sh"
# ssh is what the recipe reaches real hosts with (here a stand-in takes its
# place), so the tests group installs it too.
need parallel rsync ssh
use_built_command
HOME=$work/home
export HOME
mkdir -p "$HOME" "$work/hosts" "$work/samples"

cat >"$work/bin/ssh" <<EOF
#!/bin/sh
# ssh [options] HOST [--] COMMAND...: runs COMMAND with bash in HOST's home.
while [ \$# -gt 0 ]; do
  case \$1 in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
host=\$1
shift
[ "\${1:-}" = -- ] && shift
case \$host in
  alpha|beta) ;;
  *) echo "ssh: Could not resolve hostname \$host" >&2; exit 255 ;;
esac
printf '%s\n' "\$*" >>"$work/hosts/\$host.log"
mkdir -p "$work/hosts/\$host"
cd "$work/hosts/\$host" &&
  exec env -i HOME="$work/hosts/\$host" PATH="$work/bin:/usr/bin:/bin" SHELL=/bin/bash \\
    USER="\$(id -un)" LOGNAME="\$(id -un)" bash -c "\$*"
EOF
chmod +x "$work/bin/ssh"

speech=$src/examples/speech.raw
for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18; do
  head -c $((n * 1999)) "$speech" >"$work/samples/part$n.raw"
done
cp "$speech" "$work/samples/with blank.raw"
head -c 5000 "$speech" >"$work/samples/it's.raw"
: >"$work/samples/empty.raw"
(cd "$work/samples" && cksum -- *) >"$work/samples.sum"

run_recipe hosts || fail "recipe hosts ended with status $?"

for sample in "$work"/samples/*.raw; do
  name=${sample##*/}
  [ -f "$work/samples-vornik/$name" ] || fail "$name did not come back"
  "$vornik" "$sample" "$work/alone.raw" 400 14 9 1
  cmp "$work/alone.raw" "$work/samples-vornik/$name" || fail "$name differs from a run on its own"
done
[ "$(ls "$work/samples-vornik" | wc -l)" = "$(ls "$work/samples" | wc -l)" ] || fail "extra outputs"
(cd "$work/samples" && cksum -- *) | cmp -s - "$work/samples.sum" || fail "samples changed"

# Both hosts ran the command on samples copied to them, and this computer
# kept some runs: fewer came back through rsync than there are samples.
remote=0
for host in alpha beta; do
  [ -f "$work/hosts/$host.log" ] || fail "no run on $host"
  grep -q 'rsync --server --sender' "$work/hosts/$host.log" || fail "nothing came back from $host"
  found=$(find "$work/hosts/$host" -mindepth 1 ! -name .parallel ! -path '*/.parallel/*')
  [ -z "$found" ] || fail "$host keeps files after the cleanup: $found"
  remote=$((remote + $(grep -c 'rsync --server --sender' "$work/hosts/$host.log")))
done
total=$(ls "$work/samples" | wc -l)
[ "$remote" -lt "$total" ] || fail "no sample was worked on this computer"

# A folder where a sample should be fails its run wherever it goes: parallel
# counts it in its status, and the other samples still come back.
rm -r "$work/samples-vornik"
mkdir "$work/samples/a folder.raw"
status=0
run_recipe hosts 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "one failed run gave status $status, not 1"
[ "$(ls "$work/samples-vornik" | wc -l)" = "$total" ] || fail "the other samples did not all come back"
echo "$remote of $total samples went through alpha and beta; all came back as single runs give them"
