# require_tools PACKAGES TOOL...: exits 77 (skipped), naming the Debian packages to install, when
# a tool is missing; in CI (CI=true), where .ci/run installs them, a missing tool fails instead.
require_tools() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        if [ "${CI:-}" = true ]; then
            echo "FAIL: $tool is missing in CI (.ci/run installs it)"
            exit 1
        fi
        echo "skipped: $tool is not installed (apt-get install $packages)"
        exit 77
    done
}
