# What `cmake --install` puts in place for the desktop, and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(ZELBRIM_APP_ID org.zelvanes.zelbrim CACHE STRING "The AppStream component id")
# Addresses are written only when the build is given them: none is made up.
set(ZELBRIM_HOMEPAGE_URL "" CACHE STRING "The project's web page (the package's Homepage, AppStream's url)")
set(ZELBRIM_SCREENSHOTS_URL "" CACHE STRING
    "Where the README's pictures doc/*.png are published, ending in / (AppStream's screenshots)")
option(ZELBRIM_DEBIAN_LAYOUT "Install the documentation as a Debian package wants it" OFF)

# The icon in every size a desktop looks for, drawn from the program's own resource.
add_executable(icon_png win16/tools/icon_png.cpp)
target_link_libraries(icon_png PRIVATE win16)
target_include_directories(icon_png PRIVATE win16)
set(ZELBRIM_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ICON_THEME ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(ICON_FILES)
foreach(size ${ZELBRIM_ICON_SIZES})
  list(APPEND ICON_FILES ${ICON_THEME}/${size}x${size}/apps/zelbrim.png)
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
  COMMAND icon_png ${CMAKE_CURRENT_SOURCE_DIR}/res/zelbrim.icon ${ICON_THEME} zelbrim ${ZELBRIM_ICON_SIZES}
  DEPENDS icon_png ${CMAKE_CURRENT_SOURCE_DIR}/res/zelbrim.icon
  COMMENT "Drawing the icon in ${ZELBRIM_ICON_SIZES} pixels")
add_custom_target(zelbrim_icons ALL DEPENDS ${ICON_FILES})

# The release date in the forms the manual page and the changelog use.
execute_process(COMMAND date -u -d ${ZELBRIM_RELEASE_DATE} "+%B %Y"
  OUTPUT_VARIABLE ZELBRIM_RELEASE_MONTH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d ${ZELBRIM_RELEASE_DATE}
  OUTPUT_VARIABLE ZELBRIM_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The maintainer as Debian's own tools take it: DEBEMAIL (which may be "name <address>")
# with DEBFULLNAME, else the project itself, at an address of the reserved .invalid domain:
# none that could reach anyone by mistake.
set(maintainer_name "The Zelbrim developers")
set(maintainer_address "developers@zelbrim.invalid")
if("$ENV{DEBEMAIL}" MATCHES "^(.*[^ ]) *<([^<>]+)>$")
  set(maintainer_name "${CMAKE_MATCH_1}")
  set(maintainer_address "${CMAKE_MATCH_2}")
elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(maintainer_address "$ENV{DEBEMAIL}")
endif()
if(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(maintainer_name "$ENV{DEBFULLNAME}")
endif()
set(ZELBRIM_PACKAGE_MAINTAINER "${maintainer_name} <${maintainer_address}>")

# AppStream's optional addresses, each as an element of its own or nothing.
set(ZELBRIM_APPSTREAM_URLS "")
if(NOT ZELBRIM_HOMEPAGE_URL STREQUAL "")
  string(APPEND ZELBRIM_APPSTREAM_URLS "\n  <url type=\"homepage\">${ZELBRIM_HOMEPAGE_URL}</url>")
endif()
if(NOT ZELBRIM_SCREENSHOTS_URL STREQUAL "")
  string(APPEND ZELBRIM_APPSTREAM_URLS [=[

  <screenshots>
    <screenshot type="default">
      <caption>The stack dialog beside the popup</caption>
      <image>]=] "${ZELBRIM_SCREENSHOTS_URL}stack-dialog.png" [=[</image>
    </screenshot>
    <screenshot>
      <caption>The popup at the top of the screen</caption>
      <image>]=] "${ZELBRIM_SCREENSHOTS_URL}popup.png" [=[</image>
    </screenshot>
  </screenshots>]=])
endif()

# The licence's terms, indented as a machine-readable copyright file holds them.
file(STRINGS LICENSE licence_lines)
set(ZELBRIM_LICENSE_TEXT "")
set(in_terms OFF)
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Permission ")
    set(in_terms ON)
  endif()
  if(in_terms)
    if(line STREQUAL "")
      string(APPEND ZELBRIM_LICENSE_TEXT " .\n")
    else()
      string(APPEND ZELBRIM_LICENSE_TEXT " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" ZELBRIM_LICENSE_TEXT "${ZELBRIM_LICENSE_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

set(SHARE_OUT ${CMAKE_CURRENT_BINARY_DIR}/share)
configure_file(share/zelbrim.1.in ${SHARE_OUT}/zelbrim.1 @ONLY)
configure_file(share/zelbrim.metainfo.xml.in ${SHARE_OUT}/${ZELBRIM_APP_ID}.metainfo.xml @ONLY)

install(TARGETS zelbrim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES share/zelbrim.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${SHARE_OUT}/${ZELBRIM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT ZELBRIM_DEBIAN_LAYOUT)
  install(FILES ${SHARE_OUT}/zelbrim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  # Debian keeps manual pages and changelogs compressed, the licence in a machine-readable
  # "copyright".
  configure_file(share/changelog.Debian.in ${SHARE_OUT}/changelog @ONLY)
  foreach(file zelbrim.1 changelog)
    add_custom_command(OUTPUT ${SHARE_OUT}/${file}.gz
      COMMAND gzip -9nkf ${SHARE_OUT}/${file}
      DEPENDS ${SHARE_OUT}/${file})
  endforeach()
  add_custom_target(zelbrim_debian_docs ALL DEPENDS ${SHARE_OUT}/zelbrim.1.gz ${SHARE_OUT}/changelog.gz)
  install(FILES ${SHARE_OUT}/zelbrim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${SHARE_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(share/copyright.in ${SHARE_OUT}/copyright @ONLY)
  install(FILES ${SHARE_OUT}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelbrim)
set(CPACK_PACKAGE_VENDOR "The Zelbrim developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard stack manager")
set(CPACK_PACKAGE_DESCRIPTION [=[
Zelbrim keeps everything you copy. A tiny always-on-top window showing
the word Clip sits on the desktop; every text that any program puts on the
clipboard lands on its stack, newest first.
.
A double-click on the window opens the stack: copy an older text back to
the clipboard, delete items, keep a permanent list of saved texts, change
case, count, sort rows, edit and calculate, find text across items, join
two items, and drop files on it to get their path names.
.
Zelbrim is a Windows 3.x program built for Linux desktops; it runs on X11,
or through XWayland in a Wayland session.]=])
set(CPACK_PACKAGE_CONTACT "${ZELBRIM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELBRIM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NOT ZELBRIM_HOMEPAGE_URL STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZELBRIM_HOMEPAGE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text is drawn with a sans-serif face that fontconfig finds; nothing links to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
