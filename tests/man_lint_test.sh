#!/usr/bin/env bash
# The manual pages render without a single roff warning.
set -euo pipefail
status=0
for page in "$@"; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"; echo "$warnings"; status=1
  fi
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || status=1
  [ -z "$rendered" ] || { echo "$page: man -l says: $rendered"; status=1; }
done
exit $status
