# Precompiled headers: the Qt, GoogleTest and standard headers that most sources include, in four
# sets, each compiled once by a library of its own (velarix_pch_<set>, one empty file) and reused by
# every target that takes the set. The compiler uses a precompiled header only where every macro it
# was made with is defined alike (-Winvalid-pch says where not): the set's library links only what
# defines the macros that all of the set's targets share, and the test sets are made beside the
# test programs, since Qt's test macros name the folder. The libraries of pixel code take none: many of
# their files include no Qt header, and Qt's headers define macros (slots, emit) that would change them.
set(VELARIX_PCH_CORE <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QSettings>
    <QString> <QStringList> <QTimer> <QUrl> <QVariant> <algorithm> <functional> <memory> <optional> <string>
    <vector>)
set(VELARIX_PCH_CORE_LIBS Qt6::Core)
set(VELARIX_PCH_WIDGETS ${VELARIX_PCH_CORE} <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QImage>
    <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QVBoxLayout> <QWidget>)
set(VELARIX_PCH_WIDGETS_LIBS Qt6::Widgets)
set(VELARIX_PCH_CORE_TESTS ${VELARIX_PCH_CORE} <gtest/gtest.h>)
set(VELARIX_PCH_CORE_TESTS_LIBS Qt6::Core Qt6::Test GTest::gtest)
set(VELARIX_PCH_WIDGETS_TESTS ${VELARIX_PCH_WIDGETS} <gtest/gtest.h>)
set(VELARIX_PCH_WIDGETS_TESTS_LIBS Qt6::Widgets Qt6::Test GTest::gtest)

# velarix_precompiled_headers(<target> CORE|WIDGETS|CORE_TESTS|WIDGETS_TESTS)
# Gives the target the set's precompiled headers; the first call for a set makes its library.
function(velarix_precompiled_headers target set)
  if(NOT TARGET velarix_pch_${set})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/velarix_pch_${set}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The file of the library that makes the precompiled headers.\n")
    add_library(velarix_pch_${set} OBJECT ${source})
    target_link_libraries(velarix_pch_${set} PRIVATE ${VELARIX_PCH_${set}_LIBS})
    set_target_properties(velarix_pch_${set} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(velarix_pch_${set} PRIVATE ${VELARIX_PCH_${set}})
    target_compile_options(velarix_pch_${set} PRIVATE -Winvalid-pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM velarix_pch_${set})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# velarix_library(<target> [UNITY] [EXCLUDE <subfolders...>] [PRECOMPILED_HEADERS <set>] [DEPS <libs...>])
# A library made of every source in the calling folder and its topic subfolders, except those
# excluded (the sources of programs built beside it); headers are included by their path from the
# source root ("core/support/PixelRect.h"). UNITY compiles its sources in batches, several files
# as one (see velarix_unity_build).
function(velarix_library target)
  cmake_parse_arguments(ARG "UNITY" "PRECOMPILED_HEADERS" "DEPS;EXCLUDE" ${ARGN})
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
  if(sources AND ARG_PRECOMPILED_HEADERS)
    velarix_precompiled_headers(${target} ${ARG_PRECOMPILED_HEADERS})
  endif()
  if(sources AND ARG_UNITY)
    velarix_unity_build(${target})
  endif()
endfunction()

# velarix_unity_build(<target>)
# Compiles the target's sources in batches, each batch as one file that includes them. Only for
# targets whose files keep their meaning so: a file that declares a name with internal linkage
# (in an unnamed namespace or static) that another file of the target declares or uses, that
# defines or undefines a macro or that has a using-directive at file scope is marked
# SKIP_UNITY_BUILD_INCLUSION where the target is made, and compiled on its own. With VELARIX_UNITY
# off every file is compiled on its own.
function(velarix_unity_build target)
  if(NOT VELARIX_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # In a batch each file counts as an included one, for which the compiler warns of a class with a
  # base in an unnamed namespace (a test's fixture), a warning meant for headers.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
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
  if(ARG_GUI OR ARG_SCALED)
    set(headers WIDGETS_TESTS)
  else()
    set(headers CORE_TESTS)
  endif()
  velarix_test_program(tests_${folder} ${folder} ${support} ${headers} "" "${sources}" ${ARG_DEPS})
  if(ARG_ALSO_SCALED)
    velarix_test_program(tests_${folder}_scaled ${folder} velarix_test_support_scaled WIDGETS_TESTS "/scaled" "${sources}"
                         ${ARG_DEPS})
  endif()
endfunction()

# velarix_test_program(<target> <folder> <test support> <precompiled header set> <test name suffix> <sources> <libs...>)
# The GoogleTest program of velarix_tests.
function(velarix_test_program target folder support headers suffix sources)
  add_executable(${target} ${sources})
  velarix_precompiled_headers(${target} ${headers})
  velarix_unity_build(${target})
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
