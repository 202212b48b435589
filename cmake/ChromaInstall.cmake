# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Install rules and the Debian package (cpack -G DEB in the build folder).
# The program finds its shipped calibration file in
# <prefix>/share/chroma-meter/CCMfiles when it is not beside the executable.
include(GNUInstallDirs)

# The man pages' option sections and the bash completions are made from the
# programs' option tables (the same that --help prints) by chroma-option-docs.
# Man pages are installed compressed, as Debian's policy asks: gzip -9 with no
# name or time stamp in the header, so that the package is reproducible.
find_program(CHROMA_GZIP gzip REQUIRED)
set(chroma_generated_docs
    ${CMAKE_BINARY_DIR}/man/chroma-meter.1 ${CMAKE_BINARY_DIR}/man/chroma-calc.1
    ${CMAKE_BINARY_DIR}/completions/chroma-meter ${CMAKE_BINARY_DIR}/completions/chroma-calc)
if(TARGET chroma-option-docs)
  add_custom_command(
    OUTPUT ${chroma_generated_docs}
    COMMAND chroma-option-docs ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/docs/man
    DEPENDS chroma-option-docs ${PROJECT_SOURCE_DIR}/docs/man/chroma-meter.1.in
            ${PROJECT_SOURCE_DIR}/docs/man/chroma-calc.1.in
    COMMENT "Making the man pages and bash completions from the option tables")
  add_custom_target(option-docs ALL DEPENDS ${chroma_generated_docs})
endif()
function(chroma_install_man_page page)
  set(source ${CMAKE_BINARY_DIR}/man/${page})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CHROMA_GZIP} -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the man page ${page}")
  add_custom_target(man-${page} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The licence and the package's history where Debian keeps them: the
# copyright file names every source of the data compiled in.
set(chroma_docdir ${CMAKE_INSTALL_DATADIR}/doc/chroma-meter)
set(chroma_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${chroma_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CHROMA_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${chroma_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(changelog ALL DEPENDS ${chroma_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${chroma_changelog}
        DESTINATION ${chroma_docdir})
# lintian's overrides, each with its reason
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME chroma-meter)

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
  chroma_install_man_page(chroma-meter.1)
  install(FILES ${CMAKE_BINARY_DIR}/completions/chroma-meter
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  # udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local alike
  install(FILES ${PROJECT_SOURCE_DIR}/tools/udev/70-chroma-meter.rules
          DESTINATION lib/udev/rules.d)
endif()
if(TARGET chroma-calc)
  install(TARGETS chroma-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  chroma_install_man_page(chroma-calc.1)
  install(FILES ${CMAKE_BINARY_DIR}/completions/chroma-calc
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

set(CPACK_PACKAGE_NAME chroma-meter)
set(CPACK_PACKAGE_VENDOR "Chroma Meter developers")
# The project's own address, no person's (the changelog's signer too).
set(CPACK_PACKAGE_CONTACT "Chroma Meter developers <developers@chromameter.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Debian revision 1 of version 0.1.0, as packaging/changelog's top entry says.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "colour light measurement with the TCX40210 evaluation card")
# The long description, wrapped as Debian's control files want it (one
# paragraph a line here, CPack keeps the line breaks).
set(CPACK_PACKAGE_DESCRIPTION
    "Chroma Meter reads the TCX40210 RGB colour light sensor on its USB
evaluation card and shows lux, chromaticity (CIE 1931 x y, CIE 1960 u v),
correlated colour temperature, Duv and an sRGB colour, with bar graphs and
chromaticity diagrams. It edits the calibration stored in the card and in
calibration files, and fits an sRGB matrix with the screen as a light source.

A simulated evaluation card lets it run with no hardware attached. The
package also holds chroma-calc, the colour calculations on the command line,
and the udev rule that gives the logged-in user access to the card.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# the shared libraries the programs link decide the rest of the dependencies
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins (the window) are loaded at run time, not linked
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
