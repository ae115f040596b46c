#!/usr/bin/env bash
# The Windows programs import only DLLs that every Windows system has: no C++
# runtime, no thread library, nothing to ship beside them.
#   windows_imports_test.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
for program in "$@"; do
  mapfile -t dlls < <("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ ${#dlls[@]} -gt 0 ] || { echo "$program: no imports found"; exit 1; }
  for dll in "${dlls[@]}"; do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | ntdll.dll) ;;
      *) echo "$program imports $dll"; exit 1 ;;
    esac
  done
  echo "$(basename "$program"): ${dlls[*]}"
done
