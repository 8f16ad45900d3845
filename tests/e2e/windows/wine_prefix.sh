#!/usr/bin/env bash
# The run's one Wine prefix: `wine_prefix.sh start PREFIX` makes it anew and keeps a wineserver
# for it, so each test's Wine starts in a fraction of a second; `wine_prefix.sh end PREFIX` stops
# the server and removes the prefix. Run by CTest as the Windows tests' fixture. Wine's lasting
# processes get no descriptor of CTest's, which would otherwise wait for them to close.
set -u
source "$(dirname "$0")/wine.sh"
require_tools wine wineserver
action=$1
export WINEPREFIX=$2
case "$action" in
    start)
        wineserver -k 2>/dev/null
        rm -rf "$WINEPREFIX"
        # The first start makes the prefix (about 10 s); its lines are Wine's own.
        mkdir -p "$(dirname "$WINEPREFIX")"
        wineserver -p </dev/null >/dev/null 2>&1
        wine wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1
        wine_lines <"$WINEPREFIX.log"
        [ -d "$WINEPREFIX/drive_c" ] || { echo "FAIL: no Wine prefix was made"; exit 1; }
        ;;
    end)
        wineserver -k 2>/dev/null
        rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
        ;;
esac
