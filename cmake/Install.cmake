# What makes Jotwell a desktop program once installed: the launcher entry, the
# icon in every size the hicolor theme looks for, the AppStream description and
# the man page. The executable and its help are installed by src/.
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
install(FILES ${JOTWELL_DESKTOP_DIR}/jotwell.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
