# The Debian package: cpack -G DEB in a build folder (scripts/package makes a
# Release build for it) gives jotwell_<version>-<revision>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jotwell)
set(CPACK_PACKAGE_VENDOR "${JOTWELL_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${JOTWELL_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "Jotwell is a plain-text notepad with several documents in one window.
With clip grab turned on (it is off at first) it watches the clipboard and
pastes each new piece of copied text into the current document or a new one,
optionally saving it at once with a backup of the previous file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Jotwell contributors <jotwell@users.noreply.github.com>" CACHE STRING "Debian package maintainer")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${JOTWELL_HOMEPAGE}")
# Packaged from the released source, first packaging of this version: 1.0.0-1.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(JOTWELL_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
# Libraries the executable links come from dpkg-shlibdeps; what Qt loads at run
# time is not linked: the X11 platform plugin, and the SQLite driver the help
# engine opens its collection with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor reaches into Qt's private text classes (LayoutTrimmer), which
# hold only for the Qt it was built with: Debian's Qt names its private ABI.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, qt6-base-abi (= ${Qt6Core_VERSION})")
# Qt's own texts (standard buttons, file and print dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# The package's changelog, dated the release's day (gzip -9, no name or time inside).
execute_process(COMMAND date -u -R -d "${JOTWELL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE JOTWELL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _dated)
if(NOT _dated EQUAL 0)
    message(FATAL_ERROR "JOTWELL_RELEASE_DATE '${JOTWELL_RELEASE_DATE}' is not a date (YYYY-MM-DD)")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${JOTWELL_DOC_STAGE}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${JOTWELL_DOC_STAGE}/changelog.Debian.gz
                   COMMAND gzip -9nkf ${JOTWELL_DOC_STAGE}/changelog.Debian
                   DEPENDS ${JOTWELL_DOC_STAGE}/changelog.Debian
                   COMMENT "Compressing the package changelog")
add_custom_target(jotwell_changelog ALL DEPENDS ${JOTWELL_DOC_STAGE}/changelog.Debian.gz)
install(FILES ${JOTWELL_DOC_STAGE}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/jotwell)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME jotwell)

set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
