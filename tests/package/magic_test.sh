#!/usr/bin/env bash
# file(1) with the project's magic names the method of a coded file of each
# method, and claims no ordinary file.
set -euo pipefail
qvcode=$1
magic=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'an ordinary file\n' > "$work/plain"
head -c 3000 /dev/urandom > "$work/random"

expect() {
  local file=$1 want=$2 got
  got=$(file -b -m "$magic" "$file")
  [ "$got" = "$want" ] || { echo "$file: '$got', wanted '$want'"; exit 1; }
}

set +e
"$qvcode" X "$work/plain" "$work/x.qvc" pw; "$qvcode" S "$work/plain" "$work/s.qvc" pw
"$qvcode" F "$work/plain" "$work/f.qvc" pw
set -e
expect "$work/x.qvc" "TORVEX 1.2 coded file, version 1.2, Crypt method"
expect "$work/s.qvc" "TORVEX 1.2 coded file, version 1.2, Cipher method"
expect "$work/f.qvc" "TORVEX 1.2 coded file, version 1.2, Code method"

# The banner alone, without the marker, is not a coded file.
head -c 75 "$work/x.qvc" > "$work/banner-only"; printf 'U' >> "$work/banner-only"
for f in plain random banner-only; do
  if file -b -m "$magic" "$work/$f" | grep -q TORVEX; then
    echo "$f claimed as a coded file"; exit 1
  fi
done
echo "magic names every method and claims no ordinary file"
