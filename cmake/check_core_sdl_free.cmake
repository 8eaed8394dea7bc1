# Fails when any file of the battle core, the profile, the audio players or the
# engine's SDL-free part names SDL.
file(GLOB_RECURSE files "${DIR}/src/core/*.hpp" "${DIR}/src/core/*.cpp"
     "${DIR}/src/audio/*.hpp" "${DIR}/src/audio/*.cpp")
file(GLOB base "${DIR}/src/platform/*.hpp" "${DIR}/src/platform/*.cpp")
list(APPEND files ${base})
foreach(f ${files})
  file(STRINGS "${f}" hits REGEX "#[ \t]*include[ \t]*[<\"]SDL")
  if(hits)
    message(FATAL_ERROR "${f} includes SDL: ${hits}")
  endif()
endforeach()
