# Helpers shared by every folder: one static library per source folder, one test
# executable per test folder, warnings and precompiled Qt headers set in one place.
#
# Build time: every target links the same Qt modules (kuta_qt) and is compiled with
# the same flags, so that all of them reuse the one precompiled header of kuta_pch
# instead of each building its own.

set(KUTA_WARNINGS -Wall -Wextra)
# CI builds (the CI environment variable set) treat warnings as errors; a developer's
# build only shows them. The Makefile turns it on also in a build folder made before.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(kuta_werror_default ON)
else()
  set(kuta_werror_default OFF)
endif()
option(KUTA_WERROR "Treat warnings of the program's own code as errors" ${kuta_werror_default})
if(KUTA_WERROR)
  list(APPEND KUTA_WARNINGS -Werror)
endif()

add_library(kuta_qt INTERFACE)
target_link_libraries(kuta_qt INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Core5Compat)

add_library(kuta_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(kuta_pch PUBLIC kuta_qt)
target_compile_options(kuta_pch PRIVATE ${KUTA_WARNINGS})
target_precompile_headers(kuta_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)

function(kuta_use_pch target)
  target_link_libraries(${target} PUBLIC kuta_qt)
  target_compile_options(${target} PRIVATE ${KUTA_WARNINGS})
  target_precompile_headers(${target} REUSE_FROM kuta_pch)
endfunction()

# kuta_library(<target> [GUI] DEPS <libs...>)
# Takes every .cpp/.h/.qrc of the calling folder (not its subfolders). GUI is kept
# for readability of the folder files; every library may use widgets.
function(kuta_library target)
  cmake_parse_arguments(K "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${K_DEPS})
  kuta_use_pch(${target})
endfunction()

# kuta_test(<target> [GUI] [PLATFORM <qpa>] LIBS <libs...>)
# Every .cpp of the calling folder goes into one test executable run by CTest,
# each GoogleTest case a CTest test, on the offscreen Qt platform (PLATFORM gives it
# options, such as a screen of a given size). GUI tests get a
# QApplication and the new installation to copy (common/installation.h), the others
# a QCoreApplication.
function(kuta_test target)
  cmake_parse_arguments(K "GUI" "PLATFORM" "LIBS" ${ARGN})
  if(NOT K_PLATFORM)
    set(K_PLATFORM offscreen)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_executable(${target} ${sources})
  if(K_GUI)
    target_link_libraries(${target} PRIVATE kuta_test_main_gui kuta_test_installation ${K_LIBS})
  else()
    target_link_libraries(${target} PRIVATE kuta_test_main_core ${K_LIBS})
  endif()
  kuta_use_pch(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${K_PLATFORM};LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
