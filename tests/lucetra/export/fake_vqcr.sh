#!/bin/sh
# Stand-in for Vorquel's compile-and-run command in the exporter's tests: appends "call",
# its arguments one a line, and "exists" or "missing" for the file named last, to
# FAKE_VQCR_LOG, and ends with FAKE_VQCR_STATUS.
{
  echo "call"
  for a in "$@"; do printf '%s\n' "$a"; last="$a"; done
  if [ -f "$last" ]; then echo "exists"; else echo "missing"; fi
} >> "${FAKE_VQCR_LOG:-vqcr.log}"
exit "${FAKE_VQCR_STATUS:-0}"
