#!/usr/bin/env bash
# Installs the build into staging prefixes (--prefix and DESTDIR) and runs the
# installed programs once: a round trip.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

check_tree() {
  local root=$1
  for f in bin/qvcode bin/qvdecode share/man/man1/qvcode.1.gz share/man/man1/qvdecode.1.gz \
           share/doc/qvcode/README.md share/doc/qvcode/copyright; do
    [ -e "$root/$f" ] || { echo "missing: $root/$f"; exit 1; }
  done
  head -c 70000 /dev/urandom > "$stage/sample"
  set +e
  "$root/bin/qvcode" S "$stage/sample" "$stage/sample.qvc" 'pass word'; coded=$?
  "$root/bin/qvdecode" S "$stage/sample.qvc" "$stage/sample.back" 'pass word'; decoded=$?
  set -e
  [ "$coded" -eq 4 ] && [ "$decoded" -eq 4 ] || { echo "statuses $coded $decoded"; exit 1; }
  cmp "$stage/sample" "$stage/sample.back"
  # qvinfo is built where libmagic is.
  if [ -e "$build/qvinfo" ]; then
    for f in bin/qvinfo share/man/man1/qvinfo.1.gz; do
      [ -e "$root/$f" ] || { echo "missing: $root/$f"; exit 1; }
    done
    "$root/bin/qvinfo" "$stage/sample.qvc" > /dev/null || { echo "qvinfo failed"; exit 1; }
  fi
}

cmake --install "$build" --prefix "$stage/prefix" > /dev/null
check_tree "$stage/prefix"

DESTDIR="$stage/destdir" cmake --install "$build" --prefix /opt/qv > /dev/null
check_tree "$stage/destdir/opt/qv"
echo "installed and ran from both staging prefixes"
