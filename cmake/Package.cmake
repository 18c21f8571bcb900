# The Debian package: cpack -G DEB in a build folder (scripts/package makes a
# Release build for it) gives jotwell_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jotwell)
set(CPACK_PACKAGE_VENDOR "${JOTWELL_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiple document notepad that collects the text you copy")
set(CPACK_PACKAGE_DESCRIPTION "Jotwell is a plain-text notepad with several documents in one window.
It watches the clipboard and pastes each new piece of copied text into the
current document or a new one, optionally saving it at once with a backup of
the previous file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Jotwell contributors <jotwell@users.noreply.github.com>" CACHE STRING "Debian package maintainer")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://jotwell.github.io/")
# Libraries the executable links come from dpkg-shlibdeps; what Qt loads at run
# time is not linked: the X11 platform plugin, and the SQLite driver the help
# engine opens its collection with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
# Qt's own texts (standard buttons, file and print dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
