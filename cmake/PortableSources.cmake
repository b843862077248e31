# The units that use no Windows header: part of the DLL and also built natively, where their
# tests run under AddressSanitizer and UBSan. They are found, not listed: a unit of src/ is
# portable when neither it nor any project header it reaches through quoted includes includes a
# platform header, that is, an angle-bracket header with a ".h" name (the C++ standard library's
# own headers have none). A unit that gains such an include leaves the list when the build is
# configured again; until then the native build stops at the missing header.

# Sets OUT to TRUE when FILE (relative to src/), or a project header it reaches, includes a
# platform header. Each header is read once; the answers are kept in CVNT_PLATFORM_<path>.
function(cvnt_reaches_platform_header file out)
  string(MAKE_C_IDENTIFIER "CVNT_PLATFORM_${file}" known)
  get_property(answered GLOBAL PROPERTY ${known} SET)
  if(answered)
    get_property(answer GLOBAL PROPERTY ${known})
    set(${out} ${answer} PARENT_SCOPE)
    return()
  endif()
  # An include cycle ends here; the first visit gives the answer.
  set_property(GLOBAL PROPERTY ${known} FALSE)
  set(answer FALSE)
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<[^>]+\\.h>")
      set(answer TRUE)
      break()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(included ${CMAKE_MATCH_1})
      # Quoted includes name a header from src/ or, less often, beside the including file.
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${included} AND EXISTS ${CMAKE_SOURCE_DIR}/src/${folder}/${included})
        set(included ${folder}/${included})
      endif()
      if(EXISTS ${CMAKE_SOURCE_DIR}/src/${included})
        cvnt_reaches_platform_header(${included} reaches)
        if(reaches)
          set(answer TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ${known} ${answer})
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE cvnt_all_units CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(SORT cvnt_all_units)
set(CVNT_PORTABLE_SOURCES)
foreach(unit IN LISTS cvnt_all_units)
  cvnt_reaches_platform_header(${unit} cvnt_platform)
  if(NOT cvnt_platform)
    list(APPEND CVNT_PORTABLE_SOURCES ${CMAKE_SOURCE_DIR}/src/${unit})
  endif()
endforeach()
unset(cvnt_all_units)
unset(cvnt_platform)
