#!/usr/bin/env bash
# The manual pages render without a single roff warning, and each names
# the project's version: man_lint_test.sh VERSION PAGE...
set -euo pipefail
status=0
version=$1
shift
for page in "$@"; do
  if ! head -n 1 "$page" | grep -qF "\"qvcode $version\""; then
    echo "$page: the .TH line does not name qvcode $version: $(head -n 1 "$page")"; status=1
  fi
  warnings=$(groff -ww -z -man "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"; echo "$warnings"; status=1
  fi
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || status=1
  [ -z "$rendered" ] || { echo "$page: man -l says: $rendered"; status=1; }
done
exit $status
