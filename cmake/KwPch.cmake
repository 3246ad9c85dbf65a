# Precompiled headers: the Qt, standard library and GoogleTest headers that nearly every
# file includes are parsed once per build instead of once per file. Four owner targets
# compile them; every other target reuses one of them (REUSE_FROM), picked by kind:
#   kw_pch_core        libraries on QtCore alone (the logic layer)
#   kw_pch_widgets     libraries on QtWidgets (the views)
#   kw_pch_tests_core  test executables
#   kw_pch_tests_gui   test executables on the widgets test main
#   kw_pch_programs    the other executables on Qt (the program, its tools, the benchmarks)
# A reused header is only valid with the flags it was made with (GCC checks -fPIC against
# -fPIE among others), so each owner is of the kind of target that reuses it and links the
# same Qt module, warnings and sanitizer flags. GCC falls back to reading the header text
# when a header does not fit and warns (CMake adds -Winvalid-pch), so a misfit shows as a
# warning, never as a wrong build.
option(KW_PCH "Precompile the common Qt, standard library and GoogleTest headers" ON)

set(kw_pch_core_headers
  <algorithm> <array> <cmath> <cstring> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QMap>
  <QObject> <QProcess> <QSet> <QString> <QStringList> <QTimer> <QtEndian>)
set(kw_pch_widgets_headers
  ${kw_pch_core_headers}
  <QApplication> <QComboBox> <QEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton>
  <QStyle> <QTreeView> <QWidget>)
set(kw_pch_test_headers <gmock/gmock.h> <gtest/gtest.h> <QElapsedTimer> <QStandardPaths>
  <QTemporaryDir> <QThread>)

# kw_pch_owner(NAME KIND HEADERS... LIBS libs...): KIND is STATIC or EXECUTABLE.
function(kw_pch_owner name kind)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(kind STREQUAL "EXECUTABLE")
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled headers.\n")
    add_library(${name} STATIC ${source})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBS} kw_warnings)
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# Every target defined in DIR and the folders below it.
function(kw_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kw_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every library and executable of the project its precompiled headers; called last.
function(kw_precompile_headers)
  if(NOT KW_PCH)
    return()
  endif()
  kw_targets_below(${PROJECT_SOURCE_DIR} all)
  kw_pch_owner(kw_pch_core STATIC HEADERS ${kw_pch_core_headers} LIBS Qt6::Core)
  kw_pch_owner(kw_pch_programs EXECUTABLE HEADERS ${kw_pch_core_headers} LIBS Qt6::Core)
  # The fuzz build has no views and no tests.
  if(TARGET Qt6::Widgets)
    kw_pch_owner(kw_pch_widgets STATIC HEADERS ${kw_pch_widgets_headers} LIBS Qt6::Widgets)
  endif()
  if(TARGET kw_test_main_core)
    kw_pch_owner(kw_pch_tests_core EXECUTABLE HEADERS ${kw_pch_core_headers} ${kw_pch_test_headers}
      LIBS Qt6::Core GTest::gtest GTest::gmock)
    kw_pch_owner(kw_pch_tests_gui EXECUTABLE
      HEADERS ${kw_pch_widgets_headers} ${kw_pch_test_headers}
      LIBS Qt6::Widgets GTest::gtest GTest::gmock)
  endif()
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(dir ${target} SOURCE_DIR)
    if(NOT libs)
      set(libs)
    endif()
    # Only targets on Qt or on the project's libraries have the include folders of the
    # headers, should one ever be read as text.
    set(onQt FALSE)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^(Qt6::|kw_)" AND NOT lib STREQUAL "kw_warnings")
        set(onQt TRUE)
      endif()
    endforeach()
    set(owner)
    if(type STREQUAL "EXECUTABLE")
      if("kw_test_main_gui" IN_LIST libs)
        set(owner kw_pch_tests_gui)
      elseif("kw_test_main_core" IN_LIST libs)
        set(owner kw_pch_tests_core)
      elseif(onQt)
        set(owner kw_pch_programs)
      endif()
    elseif(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      if(dir MATCHES "/widgets$" OR "Qt6::Widgets" IN_LIST libs)
        set(owner kw_pch_widgets)
      elseif(onQt)
        set(owner kw_pch_core)
      endif()
    endif()
    if(owner AND NOT TARGET ${owner})
      set(owner kw_pch_core)
    endif()
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()
