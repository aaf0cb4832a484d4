# Configures the probe project on a PATH that holds only the programs LINKS names
# ("name=path|name=path..."), then checks how the configure ended.
#   cmake -DPROBE=<dir> -DWORK=<dir> -DLINKS=... -DEXPECT_FAILURE=0|1 -DEXPECT=<regex>
#         [-DREJECT=<regex>] -DGENERATOR=<name> -DMAKE_PROGRAM=<path> -P ConfigureWithPath.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
string(REPLACE "|" ";" _links "${LINKS}")
foreach(_link IN LISTS _links)
  string(REPLACE "=" ";" _pair "${_link}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _target)
  file(CREATE_LINK ${_target} ${WORK}/bin/${_name} SYMBOLIC)
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK}/bin ${CMAKE_COMMAND} -S ${PROBE} -B ${WORK}/build
          -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
if(EXPECT_FAILURE AND _rc EQUAL 0)
  message(FATAL_ERROR "The configure passed, but a tool was missing:\n${_all}")
elseif(NOT EXPECT_FAILURE AND NOT _rc EQUAL 0)
  message(FATAL_ERROR "The configure failed with every tool on PATH:\n${_all}")
endif()
if(NOT _all MATCHES "${EXPECT}")
  message(FATAL_ERROR "The configure's output lacks '${EXPECT}':\n${_all}")
endif()
if(REJECT AND _all MATCHES "${REJECT}")
  message(FATAL_ERROR "The configure's output has '${REJECT}':\n${_all}")
endif()
file(REMOVE_RECURSE ${WORK})
