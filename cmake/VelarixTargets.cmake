# velarix_library(<target> [EXCLUDE <subfolders...>] [DEPS <libs...>])
# A library made of every source in the calling folder and its topic subfolders, except those
# excluded (the sources of programs built beside it); headers are included by their path from the
# source root ("core/support/PixelRect.h").
function(velarix_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  if(ARG_DEPS)
    if(sources)
      target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    else()
      target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# velarix_tests(<folder under tests/> [GUI [ALSO_SCALED] | SCALED | NO_APPLICATION] DEPS <libs...>)
# One GoogleTest program per folder, every *.cpp in it; each test runs under ctest. SCALED programs
# have widgets on screens of device pixel ratio 2. ALSO_SCALED builds the GUI tests a second time as
# tests_<folder>_scaled, whose tests run under ctest with the suffix "/scaled".
function(velarix_tests folder)
  cmake_parse_arguments(ARG "GUI;SCALED;ALSO_SCALED;NO_APPLICATION" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_NO_APPLICATION)
    set(support velarix_test_support_no_application)
  elseif(ARG_GUI)
    set(support velarix_test_support_gui)
  elseif(ARG_SCALED)
    set(support velarix_test_support_scaled)
  else()
    set(support velarix_test_support)
  endif()
  velarix_test_program(tests_${folder} ${folder} ${support} "" "${sources}" ${ARG_DEPS})
  if(ARG_ALSO_SCALED)
    velarix_test_program(tests_${folder}_scaled ${folder} velarix_test_support_scaled "/scaled" "${sources}" ${ARG_DEPS})
  endif()
endfunction()

# velarix_test_program(<target> <folder> <test support> <test name suffix> <sources> <libs...>)
# The GoogleTest program of velarix_tests.
function(velarix_test_program target folder support suffix sources)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${support} ${ARGN})
  target_compile_definitions(${target} PRIVATE
      VELARIX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_SUFFIX "${suffix}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# velarix_program_version(<target> <a.b.c.d>)
# Stamps a program with its file version (four parts 0 to 65535): the linker writes the freedesktop
# package-metadata note {"name":<target>,"version":<a.b.c.d>}, which ReadFileVersion reads back.
function(velarix_program_version target version)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "velarix_program_version: ${target}: '${version}' is not of the form a.b.c.d")
  endif()
  foreach(part ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    if(part GREATER 65535)
      message(FATAL_ERROR "velarix_program_version: ${target}: part ${part} of ${version} exceeds 65535")
    endif()
  endforeach()
  # -Xlinker hands the JSON over whole; -Wl, would split it at its commas.
  target_link_options(${target} PRIVATE
      "SHELL:-Xlinker '--package-metadata={\"name\":\"${target}\",\"version\":\"${version}\"}'")
endfunction()
