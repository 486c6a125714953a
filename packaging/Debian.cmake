# The Debian package, quorvel_<version>_amd64.deb (make package): what app/ installs (the
# program, its desktop entry, icons, AppStream metadata and manual pages) under /usr, with
# the copyright and changelog every Debian package carries. The libraries' packages are
# read off the binary by dpkg-shlibdeps; what it cannot see is named here: the Japanese
# face the windows ask for (Depends), and the toolkit's own Japanese texts for its
# standard buttons and dialogs, without which they are in English (Recommends).
include(GNUInstallDirs)

set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${QUORVEL_DOC_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${QUORVEL_GZIP} -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${QUORVEL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two files byte by byte as hexadecimal dumps")
# The long description below the summary, in lines that fit a terminal.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Quorvel (ラビッカ) turns each of two files into a hexadecimal dump in a
pane of its own, compares the dumps line by line, colours the right pane
red where the bytes differ and blue where they agree, and writes every
step to a time-stamped log. A list of differences lines the files up with
inserted and deleted bytes, and its --report option compares without a
window. The interface is Japanese.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build keeps its symbols for debugging; the package's copy has none.
set(CPACK_STRIP_FILES ON)
# Folders as Debian has them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# `make package` builds what the package holds and nothing else: no tests.
set(CMAKE_SKIP_PACKAGE_ALL_DEPENDENCY ON)
include(CPack)
