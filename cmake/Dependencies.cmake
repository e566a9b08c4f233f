# Libraries from Debian packages (scripts/deps installs them).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui Core)

# SOCI ships neither a CMake config nor a pkg-config file on Debian.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
foreach(backend core sqlite3 firebird odbc)
  find_library(SOCI_${backend}_LIBRARY NAMES soci_${backend} REQUIRED)
endforeach()
add_library(soci INTERFACE)
target_include_directories(soci INTERFACE ${SOCI_INCLUDE_DIR} ${SOCI_INCLUDE_DIR}/soci)
target_link_libraries(soci INTERFACE
  ${SOCI_sqlite3_LIBRARY} ${SOCI_firebird_LIBRARY} ${SOCI_odbc_LIBRARY} ${SOCI_core_LIBRARY}
  ${CMAKE_DL_LIBS})

find_path(PXLIB_INCLUDE_DIR paradox.h REQUIRED)
find_library(PXLIB_LIBRARY NAMES px REQUIRED)
add_library(pxlib INTERFACE)
target_include_directories(pxlib INTERFACE ${PXLIB_INCLUDE_DIR})
target_link_libraries(pxlib INTERFACE ${PXLIB_LIBRARY})

find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
find_library(ODBC_LIBRARY NAMES odbc REQUIRED)
find_library(SQLITE3_LIBRARY NAMES sqlite3 REQUIRED)

# Adds a GoogleTest binary made of every *.cpp in the calling folder.
function(atv_test_binary name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
