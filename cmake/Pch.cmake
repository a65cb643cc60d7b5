# Precompiled headers. Parsing the Qt and standard headers is most of a compile here, so
# quorvel_core precompiles the ones its files use most, and every target that links quorvel_core
# itself (the program, tools, tests, fuzz targets, benchmarks) reuses that header: their flags are
# quorvel_core's plus their own definitions, which gcc and clang accept. A target whose flags
# differ in a way that matters stops the build with -Winvalid-pch (gcc) or a PCH error (clang)
# naming the macro or option; set DISABLE_PRECOMPILE_HEADERS on it. -DQUORVEL_PCH=OFF builds
# without them, which also shows a file that misses one of these includes.
option(QUORVEL_PCH "Precompile the common Qt and standard headers" ON)

if(QUORVEL_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Lets ccache cache the precompiled header.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

function(quorvel_precompile_headers)
  if(NOT QUORVEL_PCH)
    return()
  endif()
  target_precompile_headers(quorvel_core PRIVATE
    <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <memory> <mutex>
    <optional> <stdexcept> <string> <thread> <vector>
    <QByteArray> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFile> <QFileInfo> <QImage> <QLabel>
    <QLineEdit> <QList> <QObject> <QPainter> <QPushButton> <QString> <QStringList> <QTimer>
    <QVBoxLayout> <QVariant> <QWidget>)
  quorvel_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    if(target STREQUAL "quorvel_core")
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(libs AND "quorvel_core" IN_LIST libs AND NOT disabled)
      target_precompile_headers(${target} REUSE_FROM quorvel_core)
    endif()
  endforeach()
endfunction()

function(quorvel_targets_under dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    quorvel_targets_under(${sub} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
