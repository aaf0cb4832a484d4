#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ and runs them, side by side, for the given
# number of seconds (default 30). Seed catalogs are written by kcat into the
# build folder; a finding stops the script with a non-zero status and leaves
# the input in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j8

# Seed catalogs: empty, one file, several with mixed case, no extension and an empty file.
seeds="$build/seeds/catalog"
files="$build/seeds/files"
rm -rf "$seeds" "$files"
mkdir -p "$seeds" "$files"
printf '[Section]\r\nKey=Value\r\n' >"$files/Alpha.ini"
printf 'IDS_TITLE "Talvora"\n' >"$files/menu.str"
printf 'binary\0\1\2\3' >"$files/MODEL.LOD"
printf '' >"$files/empty.dat"
printf 'no extension' >"$files/README"
"$build/kcat" "$seeds/empty.cat"
"$build/kcat" "$seeds/one.cat" "$files/Alpha.ini"
"$build/kcat" "$seeds/several.cat" "$files/Alpha.ini" "$files/menu.str" "$files/MODEL.LOD" \
  "$files/empty.dat" "$files/README"

export ASAN_OPTIONS="alloc_dealloc_mismatch=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
mkdir -p "$build/artifacts"

# The targets run side by side, each into its own log, so the whole run takes about the time
# of one; the logs are shown in order once all have ended.
mkdir -p "$build/logs"
targets=()
pids=()
run() {
  local target="$1" seed="$2"
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # A single input that takes 10 s is a hang: a finding, not a stalled run.
  "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "$seed" >"$build/logs/$target.log" 2>&1 &
  targets+=("$target")
  pids+=("$!")
}

run CatalogFuzz "$seeds"
if [ -x "$build/IniFileFuzz" ]; then
  ini="$build/seeds/ini"
  rm -rf "$ini"
  mkdir -p "$ini"
  cp "$files/Alpha.ini" "$ini/"
  find data -iname '*.ini' -type f -exec cp {} "$ini/" \; 2>/dev/null || true
  run IniFileFuzz "$ini"
fi
if [ -x "$build/ModelFileFuzz" ]; then
  # Seed models: each sample model's level-0 file, level-1 file and shadow
  # file, the first two behind their 32-bit little-endian lengths.
  models="$build/seeds/model"
  written="$build/seeds/model-files"
  rm -rf "$models" "$written"
  mkdir -p "$models" "$written"
  le32() {
    local n="$1" i
    for i in 0 8 16 24; do printf "\\x$(printf %02x $(((n >> i) & 255)))"; done
  }
  part() {
    if [ -f "$1" ]; then le32 "$(stat -c %s "$1")"; cat "$1"; else le32 0; fi
  }
  for description in $(find data/Objects -name '*.model' -type f | sort); do
    title="$(basename "$description" .model)"
    "$build/modelwriter" "$description" "$written/$title"
    {
      part "$written/$title/$title.LOD"
      part "$written/$title/${title}_2.LOD"
      if [ -f "$written/$title/$title.SHD" ]; then cat "$written/$title/$title.SHD"; fi
    } >"$models/$title.bin"
  done
  run ModelFileFuzz "$models"
fi
if [ -x "$build/WeaponListFuzz" ]; then
  # Seed lists: the sample weapon, gun and ballistic files.
  lists="$build/seeds/weaponlist"
  rm -rf "$lists"
  mkdir -p "$lists"
  for text in data/Objects/Weapons/*.txt; do
    "$build/weaponlist" "$text" "$lists/$(basename "$text" .txt).lst"
  done
  run WeaponListFuzz "$lists"
fi
if [ -x "$build/FxEffectFuzz" ]; then
  # Seed effects: the sample effects, and the effect texts the tests hold
  # (their raw strings, and the runs of adjacent string literals that read
  # as effect text).
  fx="$build/seeds/fx"
  rm -rf "$fx"
  mkdir -p "$fx"
  find data -maxdepth 1 -iname '*.fx' -type f -exec cp {} "$fx/" \;
  FX_SEEDS="$fx" perl -0777 -ne '
    (my $base = $ARGV) =~ s{.*/}{};
    $base =~ s/\.cpp$//;
    my $n = 0;
    my $write = sub {
      open(my $out, ">", "$ENV{FX_SEEDS}/$base-" . $n++ . ".fx") or die "$!";
      print $out $_[0];
      close $out;
    };
    my $rest = $_;
    while ($rest =~ s/R"\((.*?)\)"//s) { $write->($1); }
    while ($rest =~ /((?:"(?:[^"\\\n]|\\.)*"\s*)+)/g) {
      my $run = $1;
      next unless $run =~ /technique|;/;
      my $text = "";
      while ($run =~ /"((?:[^"\\\n]|\\.)*)"/g) { $text .= $1; }
      $text =~ s/\\(.)/$1 eq "n" ? "\n" : $1 eq "t" ? "\t" : $1/ge;
      $write->($text);
    }
  ' graphics/renderer/tests/*.cpp platform/raster/tests/*.cpp
  run FxEffectFuzz "$fx"
fi
if [ -x "$build/MissionFileFuzz" ]; then
  # Seed inputs: the sample mission (first byte even) and a snapshot of one area and one
  # target (first byte odd).
  msn="$build/seeds/mission"
  rm -rf "$msn"
  mkdir -p "$msn"
  for mission in data/Missions/*.MSN; do
    { printf '\0'; cat "$mission"; } >"$msn/$(basename "$mission").bin"
  done
  python3 -c 'import struct,sys; sys.stdout.buffer.write(b"\x01" + struct.pack("<ihhihhi", 1, 1, 0, 0x100, 3, 40, 2) + struct.pack("<ihhhhi", 1, 1, 2, 50, 0, 7))' >"$msn/snapshot.bin"
  # A roster of one pilot, a career file of the header alone, a list file.
  python3 -c 'import struct,sys; sys.stdout.buffer.write(b"\x02" + struct.pack("<I", 1) + bytes(224) + struct.pack("<5i", 3, 70, 60, 60, 1))' >"$msn/roster.bin"
  python3 -c 'import struct,sys; h = bytearray(544); h[0:4] = struct.pack("<I", 3); sys.stdout.buffer.write(b"\x03" + bytes(h))' >"$msn/career.bin"
  printf '\4[LastNames]\r\nVirtanen\r\n; note\r\n\r\n[CallsignSet001\nKotka\n' >"$msn/list.bin"
  run MissionFileFuzz "$msn"
fi
if [ -x "$build/MissionScriptFuzz" ]; then
  # Seed scripts: the sample missions' event scripts.
  msr="$build/seeds/script"
  rm -rf "$msr"
  mkdir -p "$msr"
  find data/Missions -iname '*.msr' -type f -exec cp {} "$msr/" \;
  run MissionScriptFuzz "$msr"
fi

if [ -x "$build/PatchFuzz" ]; then
  # Seed inputs: the seed catalog as OLD.cat behind its 32-bit little-endian length, then a
  # patch from it that Mender2 wrote: to a changed release, to itself, to an empty catalog.
  patches="$build/seeds/patch"
  work="$build/seeds/patch-work"
  rm -rf "$patches" "$work"
  mkdir -p "$patches" "$work"
  mender="$(pwd)/$build/Mender2"
  cp "$seeds/several.cat" "$work/OLD.cat"
  cp "$seeds/empty.cat" "$work/empty.cat"
  printf '[Section]\r\nKey=Changed\r\n' >"$work/Alpha.ini"
  printf 'a new file' >"$work/NEW.TXT"
  "$build/kcat" "$work/next.cat" "$work/Alpha.ini" "$files/menu.str" "$files/empty.dat" "$work/NEW.TXT"
  seed() {
    (cd "$work" && "$mender" create --src OLD.cat --dst "$1" --patch "$2.pat" ${3:+--diff "$3"} --force \
      >/dev/null 2>&1)
    python3 -c 'import os,struct,sys; old=open(sys.argv[1],"rb").read(); sys.stdout.buffer.write(struct.pack("<I",len(old))+old+open(sys.argv[2],"rb").read())' \
      "$work/OLD.cat" "$work/$2.pat" >"$patches/$2.bin"
  }
  seed next.cat changed
  seed OLD.cat same
  seed empty.cat emptied
  printf 'ALPHA.INI\r\n' >"$work/listed.lst"
  seed next.cat listed listed.lst
  run PatchFuzz "$patches"
fi
if [ -x "$build/NetPacketFuzz" ]; then
  # Seed runs: a game message, a session state, a chat line and session data from the host, a
  # packet from another player, a notice; each led by kind, sender and a 16-bit length.
  net="$build/seeds/net"
  rm -rf "$net"
  mkdir -p "$net"
  python3 - "$net" <<'PY'
import struct, sys
def coded(plain):
    out, i = bytearray(), 0
    while i < len(plain):
        b = plain[i]; out.append(b); i += 1
        if b in (0, 255):
            n = 1
            while i < len(plain) and plain[i] == b and n < 127: n += 1; i += 1
            out.append(n)
    return bytes(out)
def packet(kind, who, typ, plain):
    c = coded(plain)
    body = struct.pack("<iIiIi", 0, 0xFFFF0011, typ, 168, len(c)) + c
    return bytes([kind, who]) + struct.pack("<H", len(body)) + body
seeds = {
  "game": packet(0, 0, 26, struct.pack("<i", 7) + b"data"),
  "state": packet(0, 0, 2, struct.pack("<i", 2)),
  "chat": packet(1, 0, 5, b"hello\0") + packet(1, 200, 6, b"hi\0"),
  "session": packet(2, 0, 3, bytes(16)),
  "other": packet(3, 200, 7, b"\1") + bytes([6, 200, 0, 0]),
}
for name, data in seeds.items():
    open(sys.argv[1] + "/" + name + ".bin", "wb").write(data)
PY
  run NetPacketFuzz "$net"
fi

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  echo "== $target for ${seconds}s"
  if wait "${pids[$i]}"; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/logs/$target.log" || true
  else
    tail -60 "$build/logs/$target.log"
    echo "== $target found a fault (input in $build/artifacts/)"
    status=1
  fi
done
exit "$status"
