# Read by CTest after the end-to-end runs are discovered: the runs of several programs on
# loopback, and the ones that record sound as it plays, keep real time beside each other and
# count as two cores each.
foreach(_test IN LISTS kesh_e2e_tests_TESTS)
  if(_test MATCHES "^(MultiplayerRoadTest|FlightSoundTest)\\.")
    set_tests_properties("${_test}" PROPERTIES PROCESSORS 2)
  endif()
endforeach()
