#!/bin/sh
# Runs one Windows program under wine for CMake and CTest.
#
# CTest waits until every process holding a test's output has ended.  A wine
# server started by a test, and the service processes it spawns, would hold
# that output until they time out, several seconds per test.  So the server is
# started here detached from our output and kept for a while after its last
# client, with its services already running; the program itself then joins it
# and ends on its own.  (Starting the server again while it runs only fails.)
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
wineserver -p30 </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

# Listing a program's tests has no side effects, so a listing that fails
# without output (a server that was shutting down as the program joined it,
# on a loaded machine) is asked again rather than failing the build.
case " $* " in
*" --gtest_list_tests "*)
    for attempt in 1 2 3; do
        if listing=$(wine "$@" </dev/null); then
            printf '%s\n' "$listing"
            exit 0
        fi
        [ -n "$listing" ] && break
        wineserver -p30 </dev/null >/dev/null 2>&1 || true
    done
    printf '%s\n' "$listing"
    exit 1
    ;;
esac
exec wine "$@"
