# What makes Jotwell a desktop program once installed: the launcher entry, the
# icon in every size the hicolor theme looks for, the AppStream description and
# the man page, and the copyright file. The executable and its help are
# installed by src/.
include(GNUInstallDirs)
set(JOTWELL_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

install(FILES ${JOTWELL_DESKTOP_DIR}/jotwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${JOTWELL_DESKTOP_DIR}/jotwell.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${JOTWELL_DESKTOP_DIR}/jotwell.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNGs are rendered from the SVG by scripts/render-icons and kept in the repository.
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${JOTWELL_DESKTOP_DIR}/icons/${size}x${size}/jotwell.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The man page gets the release's date, version and description, and is
# installed compressed (gzip -9, no name or time inside: the same bytes on
# every build).
set(JOTWELL_DOC_STAGE ${CMAKE_BINARY_DIR}/generated/doc)
configure_file(${JOTWELL_DESKTOP_DIR}/jotwell.1 ${JOTWELL_DOC_STAGE}/jotwell.1 @ONLY)
add_custom_command(OUTPUT ${JOTWELL_DOC_STAGE}/jotwell.1.gz
                   COMMAND gzip -9nkf ${JOTWELL_DOC_STAGE}/jotwell.1
                   DEPENDS ${JOTWELL_DOC_STAGE}/jotwell.1
                   COMMENT "Compressing the man page")
add_custom_target(jotwell_manpage ALL DEPENDS ${JOTWELL_DOC_STAGE}/jotwell.1.gz)
install(FILES ${JOTWELL_DOC_STAGE}/jotwell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Who holds the copyright, and the licence as the project states it, in the
# machine-readable format Debian reads.
string(REGEX REPLACE "^Copyright (©|\\(C\\)) *" "" JOTWELL_COPYRIGHT_HOLDERS "${JOTWELL_COPYRIGHT}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${JOTWELL_DOC_STAGE}/copyright @ONLY)
install(FILES ${JOTWELL_DOC_STAGE}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/jotwell)
