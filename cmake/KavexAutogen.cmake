# CMake 3.25 with Ninja reruns a target's moc step only when a header it already knew
# changes: a header added to a globbed folder gets no moc, and the link fails with
# "undefined reference to vtable". When the target's list of sources changes, the step's
# stamp is removed, so the next build runs moc over the new list.
function(kavex_refresh_autogen target)
  get_target_property(sources ${target} SOURCES)
  string(SHA1 digest "${sources}")
  if(NOT digest STREQUAL "${KAVEX_AUTOGEN_SOURCES_${target}}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    set(KAVEX_AUTOGEN_SOURCES_${target} "${digest}" CACHE INTERNAL "")
  endif()
endfunction()
