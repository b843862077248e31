#!/usr/bin/env bash
# Checks the built DLL's tables: exactly the eight exports by name (the service's seven and the
# report of the last search), and imports of system DLLs only (the socket library, the networking
# library and the client library are bound at run time; the C and C++ runtimes are linked in).
set -euo pipefail
dll=$1
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s+\[ *[0-9]+\] ' | awk '{print $NF}' | sort)
expected=$(printf '%s\n' Configure Discover Enumerate Initialize RegisterRemoteSubnets ReportLastSearch ResolveHostName Uninitialize)
if [ "$exports" != "$expected" ]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$exports") || true; exit 1
fi
imports=$(printf '%s\n' "$dump" | grep 'DLL Name:' | awk '{print tolower($3)}' | sort -u)
allowed='^(kernel32|msvcrt|advapi32|user32)\.dll$'
bad=$(printf '%s\n' "$imports" | grep -vE "$allowed" || true)
if [ -n "$bad" ]; then
  echo "unexpected imports: $bad"; exit 1
fi
echo "exports: $(echo $exports)"
echo "imports: $(echo $imports)"
