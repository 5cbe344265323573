# `cpack -G DEB` in the build tree makes orvane_VERSION_ARCH.deb of everything `cmake --install`
# lays out, under /usr, with the binaries stripped and the library dependencies read off them by
# dpkg-shlibdeps (from dpkg-dev). The MIME and desktop databases are refreshed by the triggers of
# shared-mime-info and desktop-file-utils, which watch the folders the package fills.
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teleprompter: write and prompt scripts")
# Lines of the long description stay within the 80 columns a package manager shows.
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane scrolls a rich-text script past a reading line at an adjustable speed,
on the operator's screen and, mirrored as set, on a second display for the
talent. It opens plain text, RTF, HTML, Word and OpenDocument files and
exports scripts as PDF.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when present: spell checking, and LibreOffice for Word 97 files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhunspell-1.7-0, hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer-nogui")
set(ORVANE_PACKAGE_MAINTAINER "Orvane maintainers <maintainers@orvane.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANE_PACKAGE_MAINTAINER}")
include(CPack)
