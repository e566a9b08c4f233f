# Libraries from Debian packages (scripts/deps installs them); for the
# Windows programs, mingw-w64's zlib and the libraries scripts/build-windows
# builds from Debian source packages into a prefix, all linked statically.
find_package(Threads REQUIRED)
if(WIN32)
  # The import library would make the program need a zlib1.dll.
  find_library(ZLIB_LIBRARY_RELEASE NAMES libz.a REQUIRED)
endif()
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
if(NOT WIN32)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Gui Core)
endif()

# SOCI ships neither a CMake config nor a pkg-config file on Debian.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
foreach(backend core sqlite3 firebird odbc)
  find_library(SOCI_${backend}_LIBRARY NAMES soci_${backend} soci_${backend}_4_0 REQUIRED)
endforeach()
# The Firebird back end's header includes Firebird's C API header.
find_path(IBASE_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird REQUIRED)
add_library(soci INTERFACE)
target_include_directories(soci INTERFACE ${SOCI_INCLUDE_DIR} ${SOCI_INCLUDE_DIR}/soci ${IBASE_INCLUDE_DIR})
target_link_libraries(soci INTERFACE
  ${SOCI_sqlite3_LIBRARY} ${SOCI_firebird_LIBRARY} ${SOCI_odbc_LIBRARY} ${SOCI_core_LIBRARY}
  ${CMAKE_DL_LIBS})

find_path(PXLIB_INCLUDE_DIR paradox.h REQUIRED)
find_library(PXLIB_LIBRARY NAMES px pxlib REQUIRED)
add_library(pxlib INTERFACE)
target_include_directories(pxlib INTERFACE ${PXLIB_INCLUDE_DIR})
target_link_libraries(pxlib INTERFACE ${PXLIB_LIBRARY})

if(WIN32)
  # The Firebird client is loaded when a connection needs it (most
  # workstations have none): the engine's client loader stands in for it.
  set(FBCLIENT_LIBRARY "")
  find_library(ODBC_LIBRARY NAMES odbc32 REQUIRED)
  find_library(SQLITE3_LIBRARY NAMES libsqlite3.a sqlite3 REQUIRED)
else()
  find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
  find_library(ODBC_LIBRARY NAMES odbc REQUIRED)
  find_library(SQLITE3_LIBRARY NAMES sqlite3 REQUIRED)
endif()

# The sources of a test program that build for the target: NAME_posix.cpp
# and NAME_win32.cpp are each one platform's side of NAME. Windows builds
# also leave out files written against POSIX calls (fork, poll, file
# modes...) until they have a Windows counterpart, and say which.
function(atv_target_sources out)
  set(kept)
  foreach(file IN LISTS ARGN)
    if(WIN32 AND file MATCHES "_posix[.]cpp$" OR NOT WIN32 AND file MATCHES "_win32[.]cpp$")
      continue()
    endif()
    if(WIN32)
      file(STRINGS ${file} posix_includes
           REGEX "^#include <(unistd|poll|signal|termios|netdb|dlfcn|spawn|sys/[a-z]+|netinet/[a-z]+|arpa/[a-z]+)[.]h>|^#include <Q[A-Za-z]+>")
      if(posix_includes)
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
        message(STATUS "Windows build leaves out ${shown} (POSIX or Qt only)")
        continue()
      endif()
    endif()
    list(APPEND kept ${file})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Adds a GoogleTest binary made of every *.cpp in the calling folder.
function(atv_test_binary name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  atv_target_sources(sources ${sources})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ATV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             ATV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600)
endfunction()

# Ed25519 signatures of the update packages.
find_path(SODIUM_INCLUDE_DIR sodium.h REQUIRED)
find_library(SODIUM_LIBRARY NAMES sodium REQUIRED)
add_library(sodium INTERFACE)
target_include_directories(sodium INTERFACE ${SODIUM_INCLUDE_DIR})
target_link_libraries(sodium INTERFACE ${SODIUM_LIBRARY})
if(WIN32)
  target_compile_definitions(sodium INTERFACE SODIUM_STATIC)
endif()
