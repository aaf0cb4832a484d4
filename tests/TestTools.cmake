# The outside programs and libraries the tests check against. Without one of them a test
# program or a group of cases would quietly go missing, so the configure stops instead and
# names the Debian package to install. Included by the top CMakeLists.txt before any folder
# with tests; also configured alone by tests/tools/ to check this very behaviour.
#
# Each tool is looked up on PATH only (never in a fixed system folder), so taking a tool off
# PATH is enough to see the configure fail; -D<VARIABLE>=<path> names one by hand. Each one
# found is also run once, so a stand-in or a broken install is caught here, not in a test.
#
# Sets, for the whole tree:
#   KESH_CONVERT        ImageMagick's convert
#   KESH_SOX            sox
#   KESH_ESPEAK         espeak-ng
#   KESH_FFMPEG         ffmpeg
#   KESH_XVFB_RUN       xvfb-run (with Xvfb and xauth beside it)
#   KESH_XWININFO       xwininfo
#   KESH_NUMPY_PYTHON   a python3 that imports numpy and Pillow (and Shapely)
#   glm::glm            GLM
#   PkgConfig::XKBCOMMON  xkbcommon
#   PkgConfig::KESH_ENET  ENet

set(_kesh_missing "")
set(_kesh_missing_packages "")

macro(_kesh_tool_missing what why package)
  string(APPEND _kesh_missing "\n  ${what}: ${why} (Debian package ${package})")
  list(APPEND _kesh_missing_packages ${package})
endmacro()

# kesh_require_tool(VAR WHAT <text> PACKAGE <pkg> NAMES <name>... [RUN <args>... EXPECT <regex>])
function(kesh_require_tool var)
  cmake_parse_arguments(PARSE_ARGV 1 _t "" "WHAT;PACKAGE;EXPECT" "NAMES;RUN")
  find_program(${var} NAMES ${_t_NAMES} NO_CMAKE_SYSTEM_PATH
               DOC "${_t_WHAT}, for the tests (Debian package ${_t_PACKAGE})")
  set(_why "")
  if(NOT ${var})
    set(_why "not on PATH")
  elseif(_t_RUN)
    execute_process(COMMAND ${${var}} ${_t_RUN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                    ERROR_VARIABLE _err TIMEOUT 60)
    if(NOT _rc EQUAL 0 OR NOT "${_out}${_err}" MATCHES "${_t_EXPECT}")
      set(_why "${${var}} does not work")
      # Searched afresh at the next configure, once the package is installed.
      unset(${var} CACHE)
    endif()
  endif()
  if(_why)
    set(_kesh_missing "${_kesh_missing}\n  ${_t_WHAT}: ${_why} (Debian package ${_t_PACKAGE})" PARENT_SCOPE)
    set(_kesh_missing_packages ${_kesh_missing_packages} ${_t_PACKAGE} PARENT_SCOPE)
  endif()
endfunction()

# A 1x1 red picture written as text: a stand-in that only converts files for showing fails.
kesh_require_tool(KESH_CONVERT WHAT "ImageMagick's convert" PACKAGE imagemagick
                  NAMES convert-im6.q16 convert-im6 magick convert
                  RUN -size 1x1 "xc:#FF0000" -depth 8 txt:- EXPECT "#FF0000")
kesh_require_tool(KESH_SOX WHAT "sox" PACKAGE sox NAMES sox RUN --version EXPECT "SoX")
kesh_require_tool(KESH_ESPEAK WHAT "espeak-ng" PACKAGE espeak-ng NAMES espeak-ng
                  RUN --version EXPECT "eSpeak NG")
kesh_require_tool(KESH_FFMPEG WHAT "ffmpeg" PACKAGE ffmpeg NAMES ffmpeg RUN -version EXPECT "ffmpeg version")
kesh_require_tool(KESH_XVFB_RUN WHAT "xvfb-run" PACKAGE xvfb NAMES xvfb-run)
kesh_require_tool(KESH_XVFB WHAT "Xvfb" PACKAGE xvfb NAMES Xvfb)
kesh_require_tool(KESH_XAUTH WHAT "xauth (xvfb-run needs it)" PACKAGE xauth NAMES xauth)
kesh_require_tool(KESH_XWININFO WHAT "xwininfo" PACKAGE x11-utils NAMES xwininfo)

# The first python3 on PATH that has numpy (a python3 of a virtual environment may lack it).
set(KESH_NUMPY_PYTHON "" CACHE FILEPATH "A python3 with numpy, for the tests' reference tables")
if(KESH_NUMPY_PYTHON)
  set(_kesh_pythons ${KESH_NUMPY_PYTHON})
else()
  set(_kesh_pythons "")
  string(REPLACE ":" ";" _kesh_path "$ENV{PATH}")
  foreach(_dir IN LISTS _kesh_path)
    if(_dir AND EXISTS "${_dir}/python3" AND NOT IS_DIRECTORY "${_dir}/python3")
      list(APPEND _kesh_pythons "${_dir}/python3")
    endif()
  endforeach()
endif()
set(_kesh_numpy "")
foreach(_python IN LISTS _kesh_pythons)
  if(NOT _kesh_numpy)
    execute_process(COMMAND ${_python} -c "import numpy, PIL" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET
                    TIMEOUT 60)
    if(_rc EQUAL 0)
      set(_kesh_numpy ${_python})
    endif()
  endif()
endforeach()
if(_kesh_numpy)
  set(KESH_NUMPY_PYTHON ${_kesh_numpy} CACHE FILEPATH "A python3 with numpy, for the tests' reference tables" FORCE)
  # The campaign's front-line tests check their lines with Shapely's geometry.
  execute_process(COMMAND ${_kesh_numpy} -c "import shapely.geometry" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET
                  TIMEOUT 60)
  if(NOT _rc EQUAL 0)
    _kesh_tool_missing("Shapely" "${_kesh_numpy} does not import shapely" python3-shapely)
  endif()
else()
  set(KESH_NUMPY_PYTHON "" CACHE FILEPATH "A python3 with numpy, for the tests' reference tables" FORCE)
  _kesh_tool_missing("python3 with numpy and Pillow" "no python3 on PATH imports numpy and PIL"
                     "python3-numpy python3-pil")
endif()

find_package(glm CONFIG QUIET)
if(NOT glm_FOUND)
  _kesh_tool_missing("GLM" "its CMake package is not found" libglm-dev)
endif()

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(XKBCOMMON QUIET IMPORTED_TARGET GLOBAL xkbcommon)
  if(NOT XKBCOMMON_FOUND)
    _kesh_tool_missing("xkbcommon" "pkg-config does not know it" libxkbcommon-dev)
  endif()
  # The peer transport's UDP layer.
  pkg_check_modules(KESH_ENET QUIET IMPORTED_TARGET GLOBAL libenet)
  if(NOT KESH_ENET_FOUND)
    _kesh_tool_missing("ENet" "pkg-config does not know libenet" libenet-dev)
  endif()
else()
  _kesh_tool_missing("pkg-config" "not found" pkg-config)
endif()

if(_kesh_missing)
  list(REMOVE_DUPLICATES _kesh_missing_packages)
  list(JOIN _kesh_missing_packages " " _kesh_install)
  message(FATAL_ERROR "The tests need tools that are missing:${_kesh_missing}\n"
                      "Install them with: apt-get install ${_kesh_install}\n"
                      "(scripts/setup.sh installs every package the build needs.)")
endif()
message(STATUS "Test tools: ${KESH_CONVERT}, ${KESH_SOX}, ${KESH_ESPEAK}, ${KESH_FFMPEG}, ${KESH_XVFB_RUN}, "
               "${KESH_XWININFO}, ${KESH_NUMPY_PYTHON}")
