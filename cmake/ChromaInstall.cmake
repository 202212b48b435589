# Install rules and the Debian package (cpack -G DEB in the build folder).
# The program finds its shipped calibration file in
# <prefix>/share/chroma-meter/CCMfiles when it is not beside the executable.
include(GNUInstallDirs)

if(TARGET chroma-meter)
  install(TARGETS chroma-meter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/CCMfiles
          DESTINATION ${CMAKE_INSTALL_DATADIR}/chroma-meter)
  install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/org.chromameter.ChromaMeter.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/org.chromameter.ChromaMeter.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/org.chromameter.ChromaMeter.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/chroma-meter.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local alike
  install(FILES ${PROJECT_SOURCE_DIR}/tools/udev/70-chroma-meter.rules
          DESTINATION lib/udev/rules.d)
endif()
if(TARGET chroma-calc)
  install(TARGETS chroma-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/chroma-calc.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME chroma-meter)
set(CPACK_PACKAGE_VENDOR "Chroma Meter developers")
set(CPACK_PACKAGE_CONTACT "Chroma Meter developers <chroma-meter@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Colour light measurement with the TCX40210 evaluation card")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the TCX40210 RGB colour light sensor on its USB evaluation card and shows lux, \
chromaticity, colour temperature and an sRGB colour; edits the card's calibration; includes \
a simulated card and chroma-calc, the colour calculations on the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# the shared libraries the programs link decide the rest of the dependencies
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins (the window) are loaded at run time, not linked
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
