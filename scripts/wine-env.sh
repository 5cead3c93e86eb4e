# Sourced by the scripts that run Windows programs: a Wine prefix and an X display of this run's own.
#   WINE_ROOT    folder for the prefix and the scratch home (default: $BUILD or build/win32)
#   WINE_VISIBLE 1: use the caller's DISPLAY instead of a headless X server of the run's own
# Sets WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, HOME, DISPLAY; starts Xvfb and a persistent wineserver,
# and stops both when the sourcing shell exits.
WINE_ROOT=${WINE_ROOT:-${BUILD:-build/win32}}
mkdir -p "$WINE_ROOT"
WINE_ROOT=$(cd "$WINE_ROOT" && pwd)
export WINEPREFIX="$WINE_ROOT/wineprefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" # no Mono/Gecko prompts, no .desktop files
export HOME="$WINE_ROOT/home"                                  # Wine links Desktop and Documents to $HOME
mkdir -p "$HOME"

_eapack_xvfb_pid=""
_eapack_wine_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$_eapack_xvfb_pid" ] && kill "$_eapack_xvfb_pid" 2>/dev/null || true
}
trap _eapack_wine_cleanup EXIT

if [ "${WINE_VISIBLE:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
  : # the caller's own display: windows show on the screen
else
  # Xvfb picks a free display itself and writes its number to the pipe.
  _eapack_fifo=$(mktemp -u)
  mkfifo "$_eapack_fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$_eapack_fifo" >"$WINE_ROOT/xvfb.log" 2>&1 &
  _eapack_xvfb_pid=$!
  read -r _eapack_display <"$_eapack_fifo"
  rm -f "$_eapack_fifo"
  export DISPLAY=":$_eapack_display"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine: creating prefix $WINEPREFIX"
  wineboot -i >"$WINE_ROOT/wineboot.log" 2>&1 </dev/null
  wineserver -w
  # A crash ends the process with a code instead of opening a dialog that waits for a click.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  wineserver -w
fi
# One persistent wineserver for the whole run, started outside ctest with its output detached;
# otherwise each test starts its own and inherits ctest's pipe (seconds per test).
wineserver -k >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1 </dev/null
# Start Wine's background services now, with their output detached: started later from inside ctest
# they would hold its output pipe open and each test would wait for its timeout.
wine reg query 'HKCU\Software\Wine\WineDbg' >/dev/null 2>&1 </dev/null || true
