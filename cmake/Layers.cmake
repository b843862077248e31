# One static library per folder of src/, each linking only the layers below it, in every build:
# the plug-in's (src/CMakeLists.txt) and the native build of its portable units (native/). Every
# source includes project headers by folder ("net/Socket.h"), so src/ itself is never an include
# directory: each layer publishes an include root of its own that holds its folders alone, and
# a target sees a folder only when it links that layer (or, for the programs that use a few
# headers of the plug-in, when cvnt_layer_headers grants them). An include of a layer above
# therefore fails to compile ("No such file or directory") instead of building against the order.
#
# The include root of a layer is a tree of one-line forwarding headers in the build folder, one
# per header of the layer; they are written at configure time and rewritten only when they
# change, and a new or removed header reruns the configure step (CONFIGURE_DEPENDS).
#
# The layers are declared once, from the bottom up (src/Layers.cmake); cvnt_build_layers then
# makes the libraries of one build from the declarations.

set(CVNT_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# --- The walk over quoted includes -------------------------------------------------------------
# One walk serves both questions the builds ask of a file: which project headers it reaches
# (the headers a layer exception grants) and whether one of them includes a platform header (the
# portable units). A platform header is an angle-bracket header with a ".h" name; the C++
# standard library's own headers have none. Each file is read once; what it includes directly
# is kept in the global properties CVNT_QUOTED_<path> and CVNT_PLATFORM_<path>.

# Reads FILE (relative to src/) unless it was read before.
function(cvnt_read_includes file)
  string(MAKE_C_IDENTIFIER "${file}" id)
  get_property(read GLOBAL PROPERTY CVNT_PLATFORM_${id} SET)
  if(read)
    return()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  set(platform FALSE)
  set(quoted)
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<[^>]+\\.h>")
      set(platform TRUE)
    elseif(line MATCHES "\"([^\"]+)\"")
      set(included ${CMAKE_MATCH_1})
      # Quoted includes name a header from src/ or, less often, beside the including file.
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${included} AND EXISTS ${CMAKE_SOURCE_DIR}/src/${folder}/${included})
        set(included ${folder}/${included})
      endif()
      if(EXISTS ${CMAKE_SOURCE_DIR}/src/${included})
        list(APPEND quoted ${included})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY CVNT_QUOTED_${id} ${quoted})
  set_property(GLOBAL PROPERTY CVNT_PLATFORM_${id} ${platform})
endfunction()

# Sets OUT to FILE (relative to src/) and every project header it reaches through quoted
# includes, and PLATFORM_OUT to TRUE when one of them includes a platform header. An include
# cycle ends at a file already reached.
function(cvnt_walk_includes file out platform_out)
  set(reached ${file})
  set(pending ${file})
  set(platform FALSE)
  while(pending)
    list(POP_FRONT pending current)
    cvnt_read_includes(${current})
    string(MAKE_C_IDENTIFIER "${current}" id)
    get_property(direct GLOBAL PROPERTY CVNT_PLATFORM_${id})
    get_property(quoted GLOBAL PROPERTY CVNT_QUOTED_${id})
    if(direct)
      set(platform TRUE)
    endif()
    foreach(included IN LISTS quoted)
      if(NOT included IN_LIST reached)
        list(APPEND reached ${included})
        list(APPEND pending ${included})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
  set(${platform_out} ${platform} PARENT_SCOPE)
endfunction()

# The units that use no Windows header: part of the DLL and also built natively, where their
# tests run under AddressSanitizer and UBSan. They are found, not listed: a unit of src/ is
# portable when nothing it reaches includes a platform header. A unit that gains such an
# include leaves the list when the build is configured again; until then the native build stops
# at the missing header.
file(GLOB_RECURSE cvnt_all_units CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(SORT cvnt_all_units)
set(CVNT_PORTABLE_SOURCES)
foreach(unit IN LISTS cvnt_all_units)
  cvnt_walk_includes(${unit} cvnt_reached cvnt_platform)
  if(NOT cvnt_platform)
    list(APPEND CVNT_PORTABLE_SOURCES ${CMAKE_SOURCE_DIR}/src/${unit})
  endif()
endforeach()
unset(cvnt_all_units)
unset(cvnt_reached)
unset(cvnt_platform)

# --- Declaring the layers ----------------------------------------------------------------------

# Writes the forwarding header of each of HEADERS (paths relative to src/) under ROOT and
# removes those of headers that are gone.
function(cvnt_write_forwarders root)
  file(GLOB_RECURSE written RELATIVE ${root} ${root}/*.h)
  foreach(stale IN LISTS written)
    if(NOT stale IN_LIST ARGN)
      file(REMOVE ${root}/${stale})
    endif()
  endforeach()
  foreach(header IN LISTS ARGN)
    file(CONFIGURE OUTPUT ${root}/${header}
         CONTENT "#pragma once\n#include \"${CMAKE_SOURCE_DIR}/src/${header}\"\n" @ONLY)
  endforeach()
endfunction()

# cvnt_layer(NAME <name> FOLDERS <folder>... [USES <layer>...])
# Declares the layer <name> of FOLDERS (relative to src/), which uses the layers of USES; they
# must all be declared before it. Its include root holds the headers of FOLDERS.
function(cvnt_layer)
  cmake_parse_arguments(PARSE_ARGV 0 LAYER "" "NAME" "FOLDERS;USES")
  get_property(declared GLOBAL PROPERTY CVNT_LAYER_NAMES)
  foreach(used IN LISTS LAYER_USES)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "layer ${LAYER_NAME} uses ${used}, which is not declared below it")
    endif()
  endforeach()
  set(headers)
  foreach(folder IN LISTS LAYER_FOLDERS)
    file(GLOB folder_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
         ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND headers ${folder_headers})
  endforeach()
  cvnt_write_forwarders(${CVNT_LAYER_ROOTS}/${LAYER_NAME} ${headers})
  set_property(GLOBAL APPEND PROPERTY CVNT_LAYER_NAMES ${LAYER_NAME})
  set_property(GLOBAL PROPERTY CVNT_LAYER_${LAYER_NAME}_FOLDERS ${LAYER_FOLDERS})
  set_property(GLOBAL PROPERTY CVNT_LAYER_${LAYER_NAME}_USES ${LAYER_USES})
endfunction()

# cvnt_layer_exception(<layer> <upper layer> <header>)
# Lets one layer use one header of a layer above it, where the layout itself places a class
# so: the header (with the headers of the upper layer that it reaches) becomes visible to
# <layer> alone, nothing else of the upper layer does, and the upper library joins the link.
function(cvnt_layer_exception layer upper header)
  get_property(upper_folders GLOBAL PROPERTY CVNT_LAYER_${upper}_FOLDERS)
  cvnt_walk_includes(${header} reached platform)
  set(granted)
  foreach(file IN LISTS reached)
    get_filename_component(folder ${file} DIRECTORY)
    if(folder IN_LIST upper_folders)
      list(APPEND granted ${file})
    endif()
  endforeach()
  cvnt_write_forwarders(${CVNT_LAYER_ROOTS}/${layer}-uses-${upper} ${granted})
  set_property(GLOBAL APPEND PROPERTY CVNT_LAYER_${layer}_EXCEPTIONS ${upper})
endfunction()

# --- Building them -----------------------------------------------------------------------------

# cvnt_build_layers(PREFIX <prefix> [PORTABLE] [LINK <target>...] [COMPILE_OPTIONS <option>...])
# Adds the static library <prefix><name> of every declared layer, of the .cpp files of its
# folders (with PORTABLE only those of CVNT_PORTABLE_SOURCES), publishing its include root and
# linking the libraries of the layers it uses and the targets of LINK. A layer without a unit to
# build is an interface library that publishes its root alone. The library entry point belongs
# to the DLL alone (see src/CMakeLists.txt). Sets <prefix>layers in the caller to the libraries,
# from the bottom up.
function(cvnt_build_layers)
  cmake_parse_arguments(PARSE_ARGV 0 BUILD "PORTABLE" "PREFIX" "LINK;COMPILE_OPTIONS")
  get_property(names GLOBAL PROPERTY CVNT_LAYER_NAMES)
  set(libraries)
  foreach(name IN LISTS names)
    get_property(folders GLOBAL PROPERTY CVNT_LAYER_${name}_FOLDERS)
    get_property(uses GLOBAL PROPERTY CVNT_LAYER_${name}_USES)
    set(sources)
    foreach(folder IN LISTS folders)
      file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
      list(APPEND sources ${folder_sources})
    endforeach()
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/entry/DllMain.cpp)
    if(BUILD_PORTABLE)
      set(portable)
      foreach(source IN LISTS sources)
        if(source IN_LIST CVNT_PORTABLE_SOURCES)
          list(APPEND portable ${source})
        endif()
      endforeach()
      set(sources ${portable})
    endif()

    set(library ${BUILD_PREFIX}${name})
    if(sources)
      add_library(${library} STATIC ${sources})
      set(scope PUBLIC)
      if(BUILD_COMPILE_OPTIONS)
        target_compile_options(${library} PRIVATE ${BUILD_COMPILE_OPTIONS})
      endif()
    else()
      add_library(${library} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${library} ${scope} ${CVNT_LAYER_ROOTS}/${name})
    foreach(linked IN LISTS BUILD_LINK uses)
      if(linked IN_LIST uses)
        set(linked ${BUILD_PREFIX}${linked})
      endif()
      target_link_libraries(${library} ${scope} ${linked})
    endforeach()
    list(APPEND libraries ${library})
  endforeach()

  # The exceptions, once every library exists.
  foreach(name IN LISTS names)
    get_property(uppers GLOBAL PROPERTY CVNT_LAYER_${name}_EXCEPTIONS)
    get_target_property(type ${BUILD_PREFIX}${name} TYPE)
    foreach(upper IN LISTS uppers)
      if(type STREQUAL "INTERFACE_LIBRARY")
        continue()  # no unit of its own to compile against the granted header
      endif()
      target_include_directories(${BUILD_PREFIX}${name} PRIVATE ${CVNT_LAYER_ROOTS}/${name}-uses-${upper})
      # The upper library joins the link of what links <layer>, without its include root (which
      # target_link_libraries would pass on even for $<LINK_ONLY:...>). The two static
      # libraries then form a cycle, which CMake repeats on the link line.
      set_property(TARGET ${BUILD_PREFIX}${name} APPEND PROPERTY INTERFACE_LINK_LIBRARIES
                   $<LINK_ONLY:${BUILD_PREFIX}${upper}>)
    endforeach()
  endforeach()
  set(${BUILD_PREFIX}layers ${libraries} PARENT_SCOPE)
endfunction()

# cvnt_layer_headers(<target> <layer>...)
# Gives a program that links nothing of the plug-in the headers of the named layers (the handle
# owners and the typed export look-up of os/, for the programs that load the plug-in at run
# time): their include roots, and no other folder of src/.
function(cvnt_layer_headers target)
  foreach(layer IN LISTS ARGN)
    target_include_directories(${target} PRIVATE ${CVNT_LAYER_ROOTS}/${layer})
  endforeach()
endfunction()

# cvnt_grant_headers(<target> <layer> <header>...)
# Lets a static library of a program that is no layer of the plug-in (the console program's
# portable units) use a few headers of a layer by name, where the program needs one of the
# plug-in's rules and that rule lives above what the program may see: the headers, with the
# headers of that layer they reach, become visible to <target> under an include root of their
# own, nothing else of the layer does, and the layer's library joins the link of what links
# <target> without its include root (so no other header of it, or of the layers it uses, can be
# included; both builds name the layers' libraries cvnt_<layer>). A header that reaches a
# platform header would take the portable units out of the native build, and is refused here.
function(cvnt_grant_headers target layer)
  get_property(folders GLOBAL PROPERTY CVNT_LAYER_${layer}_FOLDERS)
  set(granted)
  foreach(header IN LISTS ARGN)
    cvnt_walk_includes(${header} reached platform)
    if(platform)
      message(FATAL_ERROR "${header} reaches a platform header; ${target} must stay portable")
    endif()
    foreach(file IN LISTS reached)
      get_filename_component(folder ${file} DIRECTORY)
      if(folder IN_LIST folders AND NOT file IN_LIST granted)
        list(APPEND granted ${file})
      endif()
    endforeach()
  endforeach()
  cvnt_write_forwarders(${CVNT_LAYER_ROOTS}/${target}-uses-${layer} ${granted})
  target_include_directories(${target} PUBLIC ${CVNT_LAYER_ROOTS}/${target}-uses-${layer})
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES $<LINK_ONLY:cvnt_${layer}>)
endfunction()
