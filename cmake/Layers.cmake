# One static library per folder of src/, each linking only the layers below it. Every source
# includes project headers by folder ("net/Socket.h"), so src/ itself is never an include
# directory: each layer publishes an include root of its own that holds its folders alone, and
# a target sees a folder only when it links that layer. An include of a layer above therefore
# fails to compile ("No such file or directory") instead of building against the order.
#
# The include root of a layer is a tree of one-line forwarding headers in the build folder, one
# per header of the layer; they are written at configure time and rewritten only when they
# change, and a new or removed header reruns the configure step (CONFIGURE_DEPENDS).

set(CVNT_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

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
# Adds the static library cvnt_<name> of every .cpp of FOLDERS (relative to src/), publishing
# their headers and linking the layers of USES, which must all lie below it.
function(cvnt_layer)
  cmake_parse_arguments(PARSE_ARGV 0 LAYER "" "NAME" "FOLDERS;USES")
  set(sources)
  set(headers)
  foreach(folder IN LISTS LAYER_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    file(GLOB folder_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
         ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND sources ${folder_sources})
    list(APPEND headers ${folder_headers})
  endforeach()
  # The library entry point belongs to the DLL alone (see src/CMakeLists.txt).
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/entry/DllMain.cpp)

  set(root ${CVNT_LAYER_ROOTS}/${LAYER_NAME})
  cvnt_write_forwarders(${root} ${headers})

  add_library(cvnt_${LAYER_NAME} STATIC ${sources})
  target_include_directories(cvnt_${LAYER_NAME} PUBLIC ${root})
  target_link_libraries(cvnt_${LAYER_NAME} PUBLIC cvnt_windows)
  foreach(used IN LISTS LAYER_USES)
    # Layers are declared from the bottom up, so a layer above is not a target yet.
    if(NOT TARGET cvnt_${used})
      message(FATAL_ERROR "layer ${LAYER_NAME} uses ${used}, which is not declared below it")
    endif()
    target_link_libraries(cvnt_${LAYER_NAME} PUBLIC cvnt_${used})
  endforeach()
  set_property(TARGET cvnt_${LAYER_NAME} PROPERTY CVNT_LAYER_FOLDERS ${LAYER_FOLDERS})
  set_property(GLOBAL APPEND PROPERTY CVNT_LAYERS cvnt_${LAYER_NAME})
endfunction()

# Collects into OUT the project headers that HEADER (relative to src/) reaches through quoted
# includes inside FOLDERS, HEADER included.
function(cvnt_headers_reached header folders out)
  set(reached ${header})
  set(pending ${header})
  while(pending)
    list(POP_FRONT pending current)
    file(STRINGS ${CMAKE_SOURCE_DIR}/src/${current} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      get_filename_component(included_folder ${included} DIRECTORY)
      if(included_folder IN_LIST folders AND NOT included IN_LIST reached)
        list(APPEND reached ${included})
        list(APPEND pending ${included})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# cvnt_layer_exception(<layer> <upper layer> <header>)
# Lets one layer use one header of a layer above it, where the layout itself places a class
# so: the header (with the headers of its own layer that it includes) becomes visible to
# <layer> alone, nothing else of the upper layer does, and the upper library joins the link.
function(cvnt_layer_exception layer upper header)
  get_property(upper_folders TARGET cvnt_${upper} PROPERTY CVNT_LAYER_FOLDERS)
  cvnt_headers_reached(${header} "${upper_folders}" granted)
  set(root ${CVNT_LAYER_ROOTS}/${layer}-uses-${upper})
  cvnt_write_forwarders(${root} ${granted})
  target_include_directories(cvnt_${layer} PRIVATE ${root})
  # The upper library joins the link of what links <layer>, without its include root (which
  # target_link_libraries would pass on even for $<LINK_ONLY:...>). The two static libraries
  # then form a cycle, which CMake repeats on the link line.
  set_property(TARGET cvnt_${layer} APPEND PROPERTY INTERFACE_LINK_LIBRARIES $<LINK_ONLY:cvnt_${upper}>)
endfunction()
