# The browser build's dependencies: the Debian sources scripts/web-deps built for
# WebAssembly, one folder a library, listed in build/web-deps/prefixes.txt.
set(GV_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Where scripts/web-deps built the libraries")
if(NOT EXISTS "${GV_WEB_DEPS}/prefixes.txt")
  message(FATAL_ERROR "no WebAssembly libraries in ${GV_WEB_DEPS}: run scripts/web-deps (scripts/web does)")
endif()
file(STRINGS "${GV_WEB_DEPS}/prefixes.txt" GV_WEB_PREFIXES)
# Before the toolchain's own sysroot, whose SDL2 package would ask for the online port.
list(PREPEND CMAKE_FIND_ROOT_PATH ${GV_WEB_PREFIXES})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${GV_WEB_DEPS}/prefixes.txt")

find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image's package file asks for libjpeg even though its bundled decoder reads JPEG
# in this build; nothing links to this name.
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(tinyxml2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(jansson REQUIRED CONFIG)
find_package(Threads REQUIRED)
# The desktop build's names, so the targets link the same way.
add_library(PkgConfig::JANSSON INTERFACE IMPORTED)
target_link_libraries(PkgConfig::JANSSON INTERFACE jansson::jansson)
foreach(library SDL2 SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${library}::${library})
    add_library(${library}::${library} INTERFACE IMPORTED)
    target_link_libraries(${library}::${library} INTERFACE ${library}::${library}-static)
  endif()
endforeach()

# The asset pack is made by the desktop build's tools, and packed as the page's data file.
set(GV_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/dev/assets" CACHE PATH "The asset pack the page loads")
