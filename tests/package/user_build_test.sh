#!/usr/bin/env bash
# A user's build: a clean configure without GoogleTest and Google Benchmark
# builds and installs both programs, and warnings do not stop it; the release
# preset, a user's first build, builds the programs alone.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON > "$work/configure.log"
grep -q "QV_BUILD_TESTS left out" "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" > "$work/build.log" ||
  { tail -30 "$work/build.log"; exit 1; }
if grep -q -- "-Werror" "$work/build/compile_commands.json"; then
  echo "-Werror in a user's compile lines"
  exit 1
fi
DESTDIR="$work/stage" cmake --install "$work/build" --prefix /usr > /dev/null
for f in bin/qvcode bin/qvdecode share/man/man1/qvcode.1.gz; do
  [ -e "$work/stage/usr/$f" ] || { echo "missing: $f"; exit 1; }
done
echo user-data > "$work/plain"
set +e
"$work/stage/usr/bin/qvcode" X "$work/plain" "$work/coded" pw > /dev/null; status=$?
set -e
[ "$status" -eq 2 ] || { echo "qvcode status $status"; exit 1; }

cmake -S "$source_dir" --preset release -B "$work/preset" > "$work/preset.log"
if [ -e "$work/preset/CTestTestfile.cmake" ] || grep -q "libgtest\|libbenchmark" "$work/preset/build.ninja"; then
  echo "the release preset configures tests or benchmarks"
  exit 1
fi
