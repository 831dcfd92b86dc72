# Client code for the Wayland protocols the driver and the test clients speak, generated
# at build time by wayland-scanner into one static library, `wayland_protocols`.
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_SCANNER OR NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-scanner and wayland-protocols are needed (scripts/bootstrap)")
endif()
# KWin's fake input, which the test clients drive KWin with; the package ships a CMake
# config and no pkg-config file.
find_package(PlasmaWaylandProtocols CONFIG QUIET)
if(NOT PLASMA_WAYLAND_PROTOCOLS_DIR OR NOT EXISTS ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)
  message(FATAL_ERROR "plasma-wayland-protocols is needed for fake-input.xml (scripts/bootstrap)")
endif()

set(ZELBRIM_PROTOCOL_XML
  ${CMAKE_CURRENT_LIST_DIR}/wlr-layer-shell-unstable-v1.xml
  ${CMAKE_CURRENT_LIST_DIR}/wlr-data-control-unstable-v1.xml
  ${CMAKE_CURRENT_LIST_DIR}/wlr-virtual-pointer-unstable-v1.xml
  ${CMAKE_CURRENT_LIST_DIR}/virtual-keyboard-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/xdg-activation/xdg-activation-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
  ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)

set(protocol_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/wayland)
file(MAKE_DIRECTORY ${protocol_dir})
set(protocol_sources)
foreach(xml ${ZELBRIM_PROTOCOL_XML})
  get_filename_component(name ${xml} NAME_WE)
  add_custom_command(OUTPUT ${protocol_dir}/${name}-client.h
    COMMAND ${WAYLAND_SCANNER} -s client-header ${xml} ${protocol_dir}/${name}-client.h
    DEPENDS ${xml} COMMENT "Generating the ${name} client header")
  add_custom_command(OUTPUT ${protocol_dir}/${name}.c
    COMMAND ${WAYLAND_SCANNER} -s private-code ${xml} ${protocol_dir}/${name}.c
    DEPENDS ${xml} COMMENT "Generating the ${name} protocol code")
  list(APPEND protocol_sources ${protocol_dir}/${name}-client.h ${protocol_dir}/${name}.c)
endforeach()
add_library(wayland_protocols STATIC ${protocol_sources})
# Generated code: the include path lets `#include "xdg-shell-client.h"` find it.
target_include_directories(wayland_protocols PUBLIC ${protocol_dir})
target_link_libraries(wayland_protocols PUBLIC PkgConfig::WAYLAND)
set_target_properties(wayland_protocols PROPERTIES C_STANDARD 11)
