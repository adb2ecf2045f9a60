# What the Windows scripts share: the packages they need and a Wine of their
# own. Sourced after scripts/deps.sh.

# The cross compiler and its binutils, and what fetching and packing Qt and
# the zip take; the host Qt's tools (moc, rcc, uic, lrelease) serve the cross
# build, and Qt's own translations of its texts go into the zip.
# The libraries the Qt-free layer links statically: libgcrypt, for the
# SHA-256 of kx4160-check's limits file, and its error library; and the
# header-only nlohmann-json of its JSON reports, the host's.
KX_WINDOWS_LIB_PACKAGES=(libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev nlohmann-json3-dev)
# SQLite, for the store, is built from Debian's source (kx_win_sqlite): its
# generators need Tcl and a host C compiler; the version is the host
# libsqlite3-dev's.
KX_WINDOWS_SQLITE_PACKAGES=(tcl gcc make dpkg-dev libsqlite3-dev gcc-mingw-w64-i686)
# The programs' icon is rendered from the SVG and packed into an .ico at
# build time; wrestool (icoutils) reads the resources back.
KX_WINDOWS_RESOURCE_PACKAGES=(librsvg2-bin icoutils)
# The installer is made with wixl (and read back with msiinfo, msitools).
KX_WINDOWS_MSI_PACKAGES=(wixl msitools)
# The installed station's store is read back on the Linux side by the sqlite3
# shell, as a line's engineer would read it.
KX_WINDOWS_INSTALL_CHECK_PACKAGES=(sqlite3)
# The catalogue of the texts is made on the build machine, as on Linux.
KX_WINDOWS_CATALOGUE_PACKAGES=(python3 gettext)
# A terminal in GBK, as a Chinese Windows console's code page 936 is: its
# locale is made from the locales package's sources into the build folder.
KX_WINDOWS_CONSOLE_PACKAGES=(locales)
KX_WINDOWS_BUILD_PACKAGES=(cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686
    "${KX_WINDOWS_CATALOGUE_PACKAGES[@]}" dpkg-dev zip unzip qt6-base-dev qt6-l10n-tools qt6-translations-l10n "${KX_WINDOWS_LIB_PACKAGES[@]}"
    "${KX_WINDOWS_SQLITE_PACKAGES[@]}"
    "${KX_WINDOWS_RESOURCE_PACKAGES[@]}" "${KX_WINDOWS_MSI_PACKAGES[@]}")

# deb-src entries for every deb entry of the machine's own apt sources, in
# apt's two formats, written to a sources file of our own.
kx_derive_deb_src() {
    local f
    for f in "$@"; do
        [ -f "$f" ] || continue
        case $f in
        *.sources)
            # deb822: stanzas split by blank lines; keep those with Types deb.
            awk 'function flush() {
                     if (n && types ~ /(^|[ \t])deb([ \t]|$)/ && enabled !~ /^[ \t]*no/) {
                         print "Types: deb-src"
                         for (i = 1; i <= n; i++) print line[i]
                         print ""
                     }
                     n = 0; types = ""; enabled = ""
                 }
                 /^[ \t]*$/ { flush(); next }
                 /^#/ { next }
                 /^Types:/ { types = substr($0, 7); next }
                 /^Enabled:/ { enabled = substr($0, 9) }
                 { line[++n] = $0 }
                 END { flush() }' "$f" ;;
        *)
            sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$f" ;;
        esac
    done
}

# Debian's source package $2 (NAME=VERSION), unpacked into the folder $1,
# through a private apt state: the machine's own lists and lock stay untouched.
kx_apt_source() {
    local dir=$1 apt_dir=$1/apt sl sp
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
    eval "$(apt-config shell sl Dir::Etc::sourcelist/f sp Dir::Etc::sourceparts/d)"
    kx_derive_deb_src "$sl" "$sp"*.list "$sp"*.sources >"$apt_dir/parts/kx4160-deb-src.sources.list"
    # One-line and deb822 entries cannot share a file: split them.
    awk '/^deb-src /' "$apt_dir/parts/kx4160-deb-src.sources.list" >"$apt_dir/parts/kx4160-deb-src.list"
    awk '!/^deb-src /' "$apt_dir/parts/kx4160-deb-src.sources.list" >"$apt_dir/parts/kx4160-deb-src.sources"
    rm "$apt_dir/parts/kx4160-deb-src.sources.list"
    [ -s "$apt_dir/parts/kx4160-deb-src.list" ] || [ -s "$apt_dir/parts/kx4160-deb-src.sources" ] ||
        { echo "no deb entries in the apt sources to take deb-src from" >&2; return 1; }
    local apt=(apt-get -q
        -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    [ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
    "${apt[@]}" update >/dev/null
    (cd "$dir" && "${apt[@]}" source "$2" >/dev/null)
}

# SQLite for i686-w64-mingw32, the store's engine on a Windows bench: from
# Debian's sqlite3 source, the version of the host's libsqlite3-dev, so that
# both builds run the same engine. The package's own cross build does not
# work, so its single-file amalgamation is made natively (the generators are
# Tcl scripts and host C programs) and compiled with mingw into a static
# library. Cached as Qt is, one folder per version, compiler and options in
# $KX_QT_CACHE; prints the prefix (include/, lib/libsqlite3.a) on stdout and
# the progress on stderr. The toolchain file is left alone (Qt's cache key
# covers it): the builds give find_package(SQLite3) the header's folder and
# the library (SQLite3_INCLUDE_DIR, SQLite3_LIBRARY).
kx_win_sqlite() {
    local version cc_version digest cache prefix tmp src
    version=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
    cc_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-i686-posix)
    # Threads (the store is written and read by more than one program at
    # once) and the math functions the queries may use; no loadable
    # extensions: a bench loads none.
    local options=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_OMIT_LOAD_EXTENSION)
    local layout=1 # what the cache keeps: include/, lib/, NOTICES/, kx4160-sqlite-build.txt
    digest=$(printf '%s\n' "${options[@]}" "layout $layout" | sha256sum | cut -c1-12)
    cache=${KX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kx4160-test}
    prefix=$cache/sqlite3-${version//[:~]/_}-i686-w64-mingw32-gcc-${cc_version//[:~]/_}-$digest
    if [ -f "$prefix/kx4160-sqlite-build.txt" ]; then
        echo "SQLite from the cache: $prefix" >&2
        echo "$prefix"
        return 0
    fi
    echo "SQLite $version for i686-w64-mingw32 into $prefix" >&2
    mkdir -p "$cache"
    tmp=$(mktemp -d "$cache/.building-sqlite.XXXXXX")
    # No half-built SQLite is left behind: only the complete install is
    # renamed into the cache.
    (
        set -e
        trap 'rm -rf "$tmp"' EXIT
        kx_apt_source "$tmp" "sqlite3=$version"
        src=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)
        [ -n "$src" ] || { echo "apt-get source left no sqlite3 folder" >&2; exit 1; }
        mkdir "$tmp/native"
        (cd "$tmp/native" && "$src/configure" --disable-tcl --disable-readline >"$tmp/configure.log" 2>&1 &&
            make sqlite3.c >"$tmp/make.log" 2>&1) ||
            { tail -n 30 "$tmp/configure.log" "$tmp/make.log" >&2 2>/dev/null; exit 1; }
        mkdir -p "$tmp/out/include" "$tmp/out/lib" "$tmp/out/NOTICES"
        i686-w64-mingw32-gcc-posix "${options[@]}" -c "$tmp/native/sqlite3.c" -o "$tmp/sqlite3.o"
        i686-w64-mingw32-ar rcs "$tmp/out/lib/libsqlite3.a" "$tmp/sqlite3.o"
        cp "$tmp/native/sqlite3.h" "$src/src/sqlite3ext.h" "$tmp/out/include/" 2>/dev/null ||
            cp "$tmp/native/sqlite3.h" "$tmp/out/include/"
        cp "$src/debian/copyright" "$tmp/out/NOTICES/debian-copyright.txt"
        { echo "sqlite3 $version"; echo "i686-w64-mingw32-gcc-posix $cc_version"; printf '%s\n' "${options[@]}"; } \
            >"$tmp/out/kx4160-sqlite-build.txt"
        # -T: never into a folder that another build completed meanwhile.
        mv -T "$tmp/out" "$prefix" 2>/dev/null || [ -f "$prefix/kx4160-sqlite-build.txt" ]
    ) || return 1
    echo "$prefix"
}

kx_as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# What the run of the windows under Wine adds: a display of its own, keys
# typed into it, and screenshots of it; and the Chinese font that Wine finds
# among the system's fonts and puts in place of its own dialog fonts.
KX_WINDOWS_GUI_PACKAGES=(xvfb xauth xdotool imagemagick fonts-wqy-microhei)

# Wine for 32-bit programs, and the packages given.
kx_need_wine_packages() {
    # wine32 is an i386 package: the 64-bit system needs that architecture first.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "adding the i386 architecture for wine32"
        kx_as_root dpkg --add-architecture i386
        kx_as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=900 update >/dev/null
    fi
    kx_need_packages wine wine32 "$@"
}

# A fresh Wine prefix in the folder given, with no offer to fetch Mono or Gecko.
kx_wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    rm -rf "$WINEPREFIX"
}

# The resources of every exe and DLL under the folder $1, read back with
# wrestool: each has a version resource; each exe (version $2) the program's
# icon at 16, 32, 48 and 256 px as Qt's windows take it (IDI_ICON1), its
# file version and a manifest that asks for the user's own rights. Prints
# each fault and fails if there is one.
kx_check_resources() {
    local dir=$1 version=$2 f name list sizes faults=0 ico
    ico=$(mktemp --suffix=.ico)
    while IFS= read -r f; do
        name=${f#"$dir"/}
        list=$(wrestool -l "$f" 2>/dev/null || true)
        grep -q 'type=version' <<<"$list" || { echo "$name: no version resource"; faults=1; }
        case $f in *.exe) ;; *) continue ;; esac
        # icotool reads the 256 px PNG only from a file, not from a pipe.
        wrestool -x -t group_icon -n IDI_ICON1 -o "$ico" "$f" 2>/dev/null || true
        sizes=$(icotool -l "$ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
        [ "$sizes" = "16 32 48 256 " ] || { echo "$name: icon IDI_ICON1 sizes \"$sizes\", not 16 32 48 256"; faults=1; }
        [ "$(wrestool -x --raw -t 16 "$f" | strings -el | grep -A1 -x FileVersion | sed -n 2p)" = "$version" ] ||
            { echo "$name: file version is not $version"; faults=1; }
        wrestool -x --raw -t 24 "$f" 2>/dev/null | grep -q 'requestedExecutionLevel level="asInvoker"' ||
            { echo "$name: no manifest asking for asInvoker"; faults=1; }
    done < <(find "$dir" -iname '*.exe' -o -iname '*.dll')
    rm -f "$ico"
    return "$faults"
}

# The installer of the folder $1 (the zip's files), at version $2 with the
# icon $3, into the file $4; all three paths relative to the current
# folder, as wixl takes them. The files' components come from wixl-heat;
# each folder gets a component that removes it on uninstall (Windows
# removes empty folders of its own accord, Wine does not), its GUID made
# from the folder's id, which wixl-heat derives from the folder's path.
kx_make_msi() {
    local stage=$1 version=$2 icon=$3 out=$4 files folders
    files=$(mktemp --suffix=.wxs) folders=$(mktemp --suffix=.wxs)
    (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
        wixl-heat --prefix '' --directory-ref INSTALLDIR --component-group Files --var var.SourceDir >"$files"
    local hex='\([0-9A-F]\{8\}\)\([0-9A-F]\{4\}\)\([0-9A-F]\{4\}\)\([0-9A-F]\{4\}\)\([0-9A-F]\{12\}\)'
    sed -i "s|^\( *\)<Directory Id=\"dir$hex\" Name=\"[^\"]*\">\$|&\n\1  <Component Id=\"folder\2\3\4\5\6\" Guid=\"\2-\3-\4-\5-\6\"><RemoveFolder Id=\"remove\2\3\4\5\6\" On=\"uninstall\"/><RegistryValue Root=\"HKLM\" Key=\"Software\\\\kx4160-test\\\\KX4160 Test\\\\Folders\" Name=\"\2\3\4\5\6\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/></Component>|" "$files"
    {
        echo '<?xml version="1.0" encoding="utf-8"?>'
        echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment><ComponentGroup Id="Folders">'
        grep -o 'Component Id="folder[0-9A-F]*"' "$files" | sed 's|Component Id=\(.*\)|<ComponentRef Id=\1/>|'
        echo '</ComponentGroup></Fragment></Wix>'
    } >"$folders"
    wixl -a x86 -D "Version=$version" -D "SourceDir=$stage" -D "Icon=$icon" -o "$out" \
        packaging/windows/kx4160-test.wxs "$files" "$folders"
    local rc=$?
    rm -f "$files" "$folders"
    return "$rc"
}
