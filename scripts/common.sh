# Sourced by run.sh and test.sh: installs what is missing and builds.
set -euo pipefail
LARK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LARK_BUILD="${LARK_BUILD:-$LARK_ROOT/build}"

lark_install_packages() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < "$LARK_ROOT/scripts/packages.txt"
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

lark_build() {
    # One cache for every clone on the machine; paths inside it are relative to the clone.
    export CCACHE_DIR="${CCACHE_DIR:-/var/tmp/lark-ccache}"
    export CCACHE_BASEDIR="$LARK_ROOT"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
    mkdir -p "$CCACHE_DIR" 2>/dev/null || export CCACHE_DIR="$HOME/.cache/lark-ccache"
    if [[ ! -f "$LARK_BUILD/build.ninja" ]]; then
        cmake -S "$LARK_ROOT" -B "$LARK_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    # Sources are globbed; when the set of files changes, Qt's moc step does not
    # notice new Q_OBJECT headers by itself, so its caches are dropped.
    local sources
    sources=$(cd "$LARK_ROOT" && git ls-files -co --exclude-standard -- '*.h' '*.cpp' 2>/dev/null | sort | md5sum)
    if [[ -f "$LARK_BUILD/.sources" && "$(cat "$LARK_BUILD/.sources")" != "$sources" ]]; then
        find "$LARK_BUILD" -path '*_autogen*' \( -name timestamp -o -name ParseCache.txt \) -delete
        cmake "$LARK_BUILD" >/dev/null
    fi
    echo "$sources" > "$LARK_BUILD/.sources"
    cmake --build "$LARK_BUILD" -j "${LARK_JOBS:-$(nproc)}"
}
