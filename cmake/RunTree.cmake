# Copies the sample data into the run tree: cmake -DSOURCE=<data> -DTARGET=<run tree> -P RunTree.cmake
#
# What the player owns is copied only where it is missing, so a rebuild never
# takes back an edited startup.ini or control map, options, pilots, missions,
# campaign saves or screenshots. Everything else is sample data the player
# does not edit and follows data/.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT TARGET)
  message(FATAL_ERROR "RunTree.cmake needs SOURCE and TARGET")
endif()

# Relative paths, compared in lower case: data files are written with any case.
set(_player_files "startup.ini" "options.ini")
set(_player_folders "controls" "pilotdata" "missions" "screenshots" "netcache")

function(_is_player_file relative result)
  string(TOLOWER "${relative}" lower)
  set(owned FALSE)
  if(lower IN_LIST _player_files OR lower MATCHES "\\.sav$")
    set(owned TRUE)
  endif()
  foreach(folder ${_player_folders})
    if(lower MATCHES "^${folder}/")
      set(owned TRUE)
    endif()
  endforeach()
  set(${result} ${owned} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(relative ${_files})
  set(from "${SOURCE}/${relative}")
  set(to "${TARGET}/${relative}")
  _is_player_file("${relative}" owned)
  if(owned AND EXISTS "${to}")
    continue()
  endif()
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${to}" ONLY_IF_DIFFERENT)
endforeach()
