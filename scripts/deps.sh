# Sourced by the scripts: installs the Debian packages named, skipping those already present.
zoetra_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            zoetra_missing_packages_help "${missing[@]}"
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    if ! "${sudo[@]}" apt-get update -qq ||
       ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        zoetra_missing_packages_help "${missing[@]}"
        return 1
    fi
}

# Says at once what is missing and how to get it, so a user without rights is not left with a
# build error a minute later.
zoetra_missing_packages_help() {
    {
        echo "These Debian packages are missing and could not be installed: $*"
        echo "Ask someone with root rights to run:"
        echo "    apt-get update && apt-get install --no-install-recommends $*"
    } >&2
}

# What building and running the program needs.
ZOETRA_BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools
    libx11-dev libxext-dev libxxf86dga-dev libxxf86vm-dev
    fonts-dejavu-core
)

# What the tests need on top: test frameworks, a second compiler for fuzzing, the 32-bit
# headers for the layout check, a virtual X server and outside decoders of our output.
ZOETRA_TEST_PACKAGES=(
    libgtest-dev libgmock-dev
    g++-multilib clang libclang-rt-14-dev
    xvfb xauth x11-apps x11-utils
    giflib-tools libgif-dev imagemagick gifsicle python3 python3-pil file procps xdotool
    libswscale-dev ccache
)

# What the benchmarks need on top of the tests: the peers that only they use (scripts/bench).
ZOETRA_BENCH_PACKAGES=(
    libmagick++-dev libimagequant-dev
)
