# What the Windows scripts share: the packages they need and a Wine of their
# own. Sourced after scripts/deps.sh.

# The cross compiler and its binutils, and what fetching and packing Qt and
# the zip take; the host Qt's tools (moc, rcc, uic, lrelease) serve the cross
# build, and Qt's own translations of its texts go into the zip.
# The libraries the Qt-free layer links statically: libgcrypt, for the
# SHA-256 of kx4160-check's limits file, and its error library; and the
# header-only nlohmann-json of its JSON reports, the host's.
KX_WINDOWS_LIB_PACKAGES=(libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev nlohmann-json3-dev)
# The programs' icon is rendered from the SVG and packed into an .ico at
# build time; wrestool (icoutils) reads the resources back.
KX_WINDOWS_RESOURCE_PACKAGES=(librsvg2-bin icoutils)
# The installer is made with wixl (and read back with msiinfo, msitools).
KX_WINDOWS_MSI_PACKAGES=(wixl msitools)
KX_WINDOWS_BUILD_PACKAGES=(cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686
    dpkg-dev zip unzip qt6-base-dev qt6-l10n-tools qt6-translations-l10n "${KX_WINDOWS_LIB_PACKAGES[@]}"
    "${KX_WINDOWS_RESOURCE_PACKAGES[@]}" "${KX_WINDOWS_MSI_PACKAGES[@]}")

kx_as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# What the run of the windows under Wine adds: a display of its own, keys
# typed into it, and screenshots of it.
KX_WINDOWS_GUI_PACKAGES=(xvfb xauth xdotool imagemagick)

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
