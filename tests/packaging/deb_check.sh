#!/usr/bin/env bash
# Makes the Debian package of the build tree with cpack, as the README says, and checks it as a
# packager would: its control fields, its contents, stripped binaries, and the programs as extracted
# running on their own: the version, and a thumbnail of the sample script.
#   deb_check.sh BUILD_DIR SAMPLE_SCRIPT WORK_DIR
set -euo pipefail
build_dir=$1
sample=$2
work=$3
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh --tests)"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"

cpack -G DEB -B "$work/out" --config "$build_dir/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack could not make the package"; exit 1; }
shopt -s nullglob
packages=("$work"/out/orvane_*.deb)
[ ${#packages[@]} -eq 1 ] || { ls -l "$work/out"; echo "FAIL: expected one orvane_*.deb"; exit 1; }
deb=${packages[0]}

info=$(dpkg-deb --info "$deb")
echo "$info"
fail() { echo "FAIL: $*"; exit 1; }
grep -q '^ Package: orvane$' <<< "$info" || fail "the package is not named orvane"
depends=$(grep '^ Depends:' <<< "$info") || fail "the package names no dependencies"
# Read off the binaries: Qt's widgets for the program, and what only the PDF export links.
for library in libqt6widgets6 libqt6core6 libqpdf libc6; do
  grep -q "$library" <<< "$depends" || fail "the dependencies lack $library: $depends"
done

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/orvane ./usr/bin/orvane-thumbnail ./usr/bin/orvane-mdimport ./usr/bin/orvane-preview \
            ./usr/share/applications/orvane.desktop ./usr/share/metainfo/org.orvane.Orvane.metainfo.xml \
            ./usr/share/mime/packages/orvane.xml ./usr/share/thumbnailers/orvane.thumbnailer \
            ./usr/share/icons/hicolor/128x128/apps/orvane.png ./usr/share/orvane/help/; do
  grep -q " $path\$" <<< "$contents" || fail "the package lacks $path"
done
grep -q ' ./usr/lib/\(.*/\)\?orvane/liborvane-importer.so$' <<< "$contents" || fail "the package lacks the importer"
if grep -q -e '/include/' -e '/tests\?/' -e '\.a$' <<< "$contents"; then
  fail "the package carries build or test files: $(grep -e '/include/' -e '/tests\?/' -e '\.a$' <<< "$contents" | head -n3)"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for binary in "$root"/usr/bin/* "$root"/usr/lib/*/orvane/*.so; do
  if readelf -S "$binary" | grep -q -e '\.debug_info' -e '\.symtab'; then
    fail "$(basename "$binary") is not stripped"
  fi
done

version=$("$root/usr/bin/orvane" --version)
echo "$version"
[[ $version == "Orvane "[0-9]* ]] || fail "the extracted orvane answers --version with: $version"
package="$work/Script.ovdocument"
cp -r "$sample" "$package"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/orvane-thumbnail" -s 128 "$package" "$work/thumbnail.png"
[ "$(head -c 8 "$work/thumbnail.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the extracted thumbnailer wrote no PNG image"
# The extracted host finds the extracted importer beside it.
"$root/usr/bin/orvane-mdimport" "$package" | grep -q '"imported":true' || fail "the extracted importer imported nothing"
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1), checked in $work"
