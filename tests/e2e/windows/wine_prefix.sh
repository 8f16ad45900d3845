#!/usr/bin/env bash
# The run's one Wine prefix: `wine_prefix.sh start PREFIX` makes it anew and keeps a wineserver
# for it, so each test's Wine starts in a fraction of a second, and an X server (Xvfb) that all of
# the run's Wine processes share, since Wine's desktop takes the display of the process that
# starts it; `wine_prefix.sh end PREFIX` stops both and removes the prefix. Run by CTest as the
# Windows tests' fixture. Wine's lasting processes get no descriptor of CTest's, which would
# otherwise wait for them to close.
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine wineserver
action=$1
export WINEPREFIX=$2
case "$action" in
    start)
        wineserver -k 2>/dev/null
        [ -s "$WINEPREFIX.xvfb" ] && kill "$(cat "$WINEPREFIX.xvfb")" 2>/dev/null
        rm -rf "$WINEPREFIX" "$WINEPREFIX".*
        mkdir -p "$(dirname "$WINEPREFIX")"
        if command -v Xvfb >/dev/null; then
            Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$WINEPREFIX.display" \
                </dev/null >/dev/null 2>&1 &
            echo $! >"$WINEPREFIX.xvfb"
            for _ in $(seq 100); do
                [ -s "$WINEPREFIX.display" ] && break
                sleep 0.1
            done
        fi
        use_run_display
        export HOME="$WINEPREFIX.home"
        mkdir -p "$HOME/Pictures" "$WINEPREFIX"
        # The first start makes the prefix (about 10 s); its lines are Wine's own.
        wineserver -p </dev/null >/dev/null 2>&1 || { echo "FAIL: wineserver did not start"; exit 1; }
        wine wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1
        wine_lines <"$WINEPREFIX.log"
        [ -d "$WINEPREFIX/drive_c" ] || { echo "FAIL: no Wine prefix was made"; exit 1; }
        ;;
    end)
        wineserver -k 2>/dev/null
        [ -s "$WINEPREFIX.xvfb" ] && kill "$(cat "$WINEPREFIX.xvfb")" 2>/dev/null
        rm -rf "$WINEPREFIX" "$WINEPREFIX".*
        ;;
esac
