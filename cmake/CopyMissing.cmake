# cmake -DFROM=dir -DTO=dir -P CopyMissing.cmake: copies each file of FROM that TO
# lacks, never replacing one (a user's changed lists and templates stay).
file(MAKE_DIRECTORY "${TO}")
file(GLOB files "${FROM}/*")
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME)
  if(NOT EXISTS "${TO}/${name}")
    file(COPY "${f}" DESTINATION "${TO}")
  endif()
endforeach()
