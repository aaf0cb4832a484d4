# kesh_add_module(Name LIBS lib...)
# A module is a thin shared object around a static library. Only the extern "C"
# entries are exported; -Bsymbolic keeps every reference inside the module, so
# each module owns its own shell globals, really unmaps on dlclose and starts
# fresh when it is loaded again.
set(KESH_MODULE_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/module-exports.map)

function(kesh_add_module name)
  cmake_parse_arguments(M "NO_INSTALL" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  if(M_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
  else()
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KESH_SYSTEM_DIR})
    # The shipped modules, for the tests that run Kesh on the whole run tree.
    set_property(GLOBAL APPEND PROPERTY KESH_SHIPPED_MODULES ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,-Bsymbolic -Wl,--no-undefined
    -Wl,--version-script=${KESH_MODULE_EXPORTS})
endfunction()

# A run without a display or a sound card: the offscreen video driver (a real GL context
# on Mesa) and the dummy audio driver. Tests that open windows or devices run under it.
set(KESH_HEADLESS_ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
