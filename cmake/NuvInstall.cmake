# What `cmake --install` and the Debian package put on a machine: the seven
# programs together in one folder with what they read beside themselves (the
# companion engine), a command for each in bin/, the desktop entries and the
# suite's file types (the sample survey is installed by samples/).
set(NUV_PROGRAMS Duvodi Tide NuvraEntry NuvraTools Zizuzoz Zuzevi Postrel_FR)
# The programs find each other and their side files beside themselves, so
# they stay in one folder; bin/ holds links to them.
set(NUV_PROGRAM_DIR lib/nuvra)

install(TARGETS ${NUV_PROGRAMS} RUNTIME DESTINATION ${NUV_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/companion/app/ DESTINATION ${NUV_PROGRAM_DIR}/Zelphi/app)
foreach(program IN LISTS NUV_PROGRAMS)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../${NUV_PROGRAM_DIR}/${program}\" \"\${bin}/${program}\" SYMBOLIC)")
endforeach()
file(GLOB nuv_desktop_entries ${CMAKE_SOURCE_DIR}/resources/desktop/*.desktop)
install(FILES ${nuv_desktop_entries} DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/nuvra-mime.xml DESTINATION share/mime/packages)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nuvra)
set(CPACK_PACKAGE_VENDOR "${NUV_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop programs for market-research surveys")
set(CPACK_PACKAGE_CONTACT "${NUV_COMPANY_NAME}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link, read off the programs by dpkg-shlibdeps;
# the companion engine runs on Node.js.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "nodejs")
include(CPack)
