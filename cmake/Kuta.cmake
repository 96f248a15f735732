# Helpers shared by every folder: one static library per source folder, one test
# executable per test folder, warnings and precompiled Qt headers set in one place.

set(KUTA_WARNINGS -Wall -Wextra)
set(KUTA_PCH_CORE ${PROJECT_SOURCE_DIR}/cmake/pch_core.h)
set(KUTA_PCH_GUI ${PROJECT_SOURCE_DIR}/cmake/pch_gui.h)

# kuta_library(<target> [GUI] DEPS <libs...>)
# Takes every .cpp/.h/.qrc of the calling folder (not its subfolders).
function(kuta_library target)
  cmake_parse_arguments(K "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${KUTA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${K_DEPS})
  if(K_GUI)
    target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::Gui)
    target_precompile_headers(${target} PRIVATE ${KUTA_PCH_GUI})
  else()
    target_link_libraries(${target} PUBLIC Qt6::Core)
    target_precompile_headers(${target} PRIVATE ${KUTA_PCH_CORE})
  endif()
endfunction()

# kuta_test(<target> [GUI] LIBS <libs...>)
# Every .cpp of the calling folder is one test executable run by CTest, each
# GoogleTest case a CTest test, on the offscreen Qt platform.
function(kuta_test target)
  cmake_parse_arguments(K "GUI" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${KUTA_WARNINGS})
  if(K_GUI)
    target_link_libraries(${target} PRIVATE kuta_test_main_gui ${K_LIBS})
    target_precompile_headers(${target} PRIVATE ${KUTA_PCH_GUI})
  else()
    target_link_libraries(${target} PRIVATE kuta_test_main_core ${K_LIBS})
    target_precompile_headers(${target} PRIVATE ${KUTA_PCH_CORE})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
