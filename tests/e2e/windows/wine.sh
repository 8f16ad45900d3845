# What every Windows test shares: Wine's environment for the run's one prefix, the skip rule and
# a filter for Wine's own lines. Sourced by the tests under tests/e2e/windows and by wine_prefix.sh.
# Each test gets WINEPREFIX from CTest (the prefix that wine_prefix.sh start made for the run).
source "$(dirname "${BASH_SOURCE[0]}")/../x_window.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../require_tools.sh"
export WINEDEBUG=-all
# Wine names the Windows programs' files in the Unix locale's character set: without a UTF-8 one
# (LANG unset, as in CI) a name such as "été" cannot be made at all.
export LC_ALL=C.UTF-8
# No downloads of Wine's .NET and HTML engines when a prefix starts.
export WINEDLLOVERRIDES="mscoree,mshtml="

# What the Windows tests need, for require_tools.
wine_packages="wine wine64 xvfb xdotool tmux imagemagick wixl msitools"

# The run's X server, which wine_prefix.sh started beside the prefix (none without Xvfb).
use_run_display() {
    if [ -n "${WINEPREFIX:-}" ] && [ -s "$WINEPREFIX.display" ]; then
        export DISPLAY=":$(cat "$WINEPREFIX.display")"
    else
        unset DISPLAY
    fi
}
use_run_display
# A home of the run's own: Wine links the prefix's Pictures and other folders into it.
if [ -n "${WINEPREFIX:-}" ]; then
    export HOME="$WINEPREFIX.home"
fi

# Wine's own start-up lines, which are no part of the program's output.
wine_lines() {
    grep -v -e '^wine: ' -e 'it looks like wine32 is missing' -e 'multiarch needs to be enabled' \
        -e 'dpkg --add-architecture' -e 'apt-get install wine32' -e '^[0-9a-f]\{4\}:\(err\|fixme\)' || true
}
