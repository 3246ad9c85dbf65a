# Shared by the set-up scripts: install missing Debian packages (as root or through sudo).
kw_install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    # Several builds may install at once: wait for the package lock instead of failing.
    $sudo apt-get -o DPkg::Lock::Timeout=900 update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y \
        --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src entries for the suites the binaries come from.
kw_add_source_entries() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    local entries=/etc/apt/sources.list.d/kestrelwave-deb-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee "$entries" >/dev/null
    else
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
            $sudo tee /etc/apt/sources.list.d/kestrelwave-deb-src.list >/dev/null
    fi
    $sudo apt-get -o DPkg::Lock::Timeout=900 update
}

# What building and running the program needs: compiler, Qt 6, and the real coders that
# fill the codec folder.
KW_BUILD_PACKAGES=(
    ca-certificates build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
    qt6-svg-dev libqt6svg6
    qt6-qpa-plugins libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    libgtest-dev libgmock-dev googletest libbenchmark-dev libtag1-dev libuchardet-dev libebur128-dev
    lame madplay vorbis-tools musepack-tools flac wavpack opus-tools ffmpeg sox libsox-fmt-all xdg-utils
    librsvg2-bin qt6-svg-dev libqt6svg6 libpulse0
)

# What the tests add: a virtual display and a window manager for the end-to-end runs, and
# clang for the fuzzers.
KW_TEST_PACKAGES=(
    xvfb xauth clang clang-format libclang-rt-14-dev python3 python3-xlib dbus-daemon xdotool imagemagick
    openbox pulseaudio pulseaudio-utils at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

# What making and checking the Debian package adds (scripts/package, scripts/test-package).
KW_PACKAGE_PACKAGES=(
    dpkg-dev lintian appstream desktop-file-utils debootstrap
)

# What the Windows cross-build (scripts/build-windows) and its Wine tests
# (scripts/test-windows) need: MinGW-w64, the source tools to fetch Qt, Wine, a display.
KW_WINDOWS_PACKAGES=(
    ca-certificates cmake ninja-build perl python3 dpkg-dev xz-utils zip
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    # TagLib is cross-built from Debian's source against MinGW's zlib.
    libz-mingw-w64-dev libtag1-dev
    qt6-base-dev qt6-base-dev-tools googletest
    # uchardet's source is fetched in the version of the host's own.
    libuchardet-dev
    # libebur128 is cross-built from Debian's source in the version of the host's own.
    libebur128-dev
    wine wine64 fonts-wine xvfb xauth
    # The pictures are rendered to PNG at build time (no Qt Svg for Windows).
    librsvg2-bin
)

# What the thread-sanitizer run (scripts/test-tsan) adds: the source tools to fetch TagLib,
# libebur128 and uchardet, which it builds instrumented, and TagLib's zlib.
KW_TSAN_PACKAGES=(
    dpkg-dev xz-utils zlib1g-dev
)
