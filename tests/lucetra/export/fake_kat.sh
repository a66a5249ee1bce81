#!/bin/sh
# Stand-in for the simulator in the exporter's tests: "-v" prints a version line with the
# build from FAKE_KAT_BUILD; any other call appends "call" and its arguments, one a line,
# to FAKE_KAT_LOG and ends with FAKE_KAT_STATUS (or by the signal FAKE_KAT_SIGNAL).
if [ "$1" = "-v" ]; then
  if [ -n "$FAKE_KAT_VERSION_STATUS" ]; then exit "$FAKE_KAT_VERSION_STATUS"; fi
  echo "FINESSE 2.0 ($FAKE_KAT_BUILD) test"
  echo "second line"
  exit 0
fi
{
  echo "call"
  for a in "$@"; do printf '%s\n' "$a"; done
} >> "${FAKE_KAT_LOG:-kat.log}"
if [ -n "$FAKE_KAT_SIGNAL" ]; then kill -"$FAKE_KAT_SIGNAL" $$; fi
exit "${FAKE_KAT_STATUS:-0}"
