# Installs the Debian packages given, but only those that are missing.
# Sourced by the project's scripts; uses sudo when not run as root.
kx_need_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "installing: ${missing[*]}"
    # Another install (a second script, unattended upgrades) may hold the
    # package lock for a while: wait for it rather than fail.
    local apt=(apt-get -q -o DPkg::Lock::Timeout=900)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update >/dev/null &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
}

# What building the program needs (kx4160-check takes the SHA-256 of its
# limits file with libgcrypt and writes its JSON reports with nlohmann-json).
KX_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins fonts-wqy-microhei libgcrypt20-dev
    nlohmann-json3-dev)
# The results store: a SQLite file on a bench, the line's PostgreSQL by libpq.
KX_BUILD_PACKAGES+=(libsqlite3-dev libpq-dev)
# The catalogue of the Qt-free programs' texts: xgettext finds the marked
# texts, a Python 3 script turns po/*.po into a C++ table, and msgfmt,
# msgmerge and msgattrib check the translations (scripts/check-catalogue).
KX_BUILD_PACKAGES+=(python3 gettext)
# lrelease, for the English translation; Qt's own translations of its dialogs;
# rsvg-convert, for the windows' icon.
KX_BUILD_PACKAGES+=(qt6-l10n-tools qt6-translations-l10n librsvg2-bin)
# What the tests add (the reports are parsed back with libxml2, and with the
# program's own nlohmann-json).
KX_TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth libxml2-dev)
# A shift at the station typed by keystrokes under Xvfb (scripts/station-shift).
KX_TEST_PACKAGES+=(xdotool)
# The sources of the decimal-comma locale that a test of the text boxes makes.
KX_TEST_PACKAGES+=(locales)
# The store's suite runs on a real PostgreSQL 15, started for it by
# pg_virtualenv (postgresql-common); the sqlite3 shell reads a store as a site would.
KX_TEST_PACKAGES+=(postgresql-15 postgresql-common sqlite3)
# The HTML report is parsed as HTML5 (html5lib), rendered by headless Chromium
# and its PDF measured (pdfinfo).
KX_TEST_PACKAGES+=(python3-html5lib chromium poppler-utils)
# The second compiler: clang 14 builds the whole tree (scripts/clang-test)
# and, with its libFuzzer runtime, the fuzz harnesses (scripts/fuzz).
KX_CLANG_PACKAGES=(clang-14 libclang-rt-14-dev)
# What scripts/hostile-files adds: strace's fault injection (kill -9 at a
# chosen write, rename or link), strict JSON and XML parsers, and the sqlite3
# shell that looks into a results store.
KX_HOSTILE_PACKAGES=(strace jq libxml2-utils sqlite3)
# What the Debian package adds: its man pages and icons, CPack's tools, its checks.
KX_PACKAGE_PACKAGES=(help2man librsvg2-bin gzip dpkg-dev file fakeroot lintian desktop-file-utils appstream)

# The program's version as CMake's project() gave it to the configured build
# folder $1.
kx_project_version() {
    local v
    v=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null)
    [ -n "$v" ] || { echo "no project version in $1/CMakeCache.txt: configure $1 first" >&2; return 1; }
    echo "$v"
}

# The version the programs of the configured build folder $1 show: the
# project's, and for Windows MAJOR.MINOR.BUILD (cmake/WindowsVersion.cmake).
kx_program_version() {
    local v
    v=$(sed -n 's/^KX_PROGRAM_VERSION:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null)
    [ -n "$v" ] || { echo "no program version in $1/CMakeCache.txt: configure $1 first" >&2; return 1; }
    echo "$v"
}

# Parallel jobs: KX_JOBS when set (a shared machine), else every core.
kx_jobs() { echo "${KX_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# Configures the build folder of CMake preset $1 and builds it; further
# arguments go to `cmake --build` (--target NAME).
kx_build_preset() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(kx_jobs)" "$@"
}
