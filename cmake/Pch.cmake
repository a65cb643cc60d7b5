# Precompiled headers. Parsing the Qt and standard headers is most of a compile here, so
# quorvel_core precompiles the ones its files use most, and every target that links quorvel_core,
# itself or through a library that passes it on (the program, tools, tests, fuzz targets,
# benchmarks), reuses that header: their flags are quorvel_core's plus their own definitions,
# which gcc and clang accept. A target whose flags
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
    if(libs AND NOT disabled)
      quorvel_passes_on_core("${libs}" uses_core)
      if(uses_core)
        target_precompile_headers(${target} REUSE_FROM quorvel_core)
      endif()
    endif()
  endforeach()
endfunction()

# Whether one of these libraries is quorvel_core or hands it on to whatever links it.
function(quorvel_passes_on_core libs out)
  set(found FALSE)
  foreach(lib ${libs})
    if(lib STREQUAL "quorvel_core")
      set(found TRUE)
    elseif(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
      if(NOT imported AND interface)
        quorvel_passes_on_core("${interface}" found)
      endif()
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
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
