# cvnt_application_manifest(TARGET TEMPLATE): embeds an application manifest into a Windows
# executable. TEMPLATE is configured with the project's version (@CVNT_MANIFEST_VERSION@, four
# parts as assemblyIdentity wants them) and @CVNT_MANIFEST_NAME@, the target's file name.
#
# With MinGW the manifest goes into the resources as RT_MANIFEST (24) with the id
# CREATEPROCESS_MANIFEST_RESOURCE_ID (1), the one the loader reads for an .exe. MSVC's linker
# writes a manifest of its own: there the file is handed to it as a .manifest source, which it
# merges into that one.
function(cvnt_application_manifest target template)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(CVNT_MANIFEST_NAME "${output_name}")
  set(CVNT_MANIFEST_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(manifest ${CMAKE_BINARY_DIR}/manifest/${target}.manifest)
  configure_file(${template} ${manifest} @ONLY)
  if(MSVC)
    target_sources(${target} PRIVATE ${manifest})
    return()
  endif()
  set(CVNT_MANIFEST_FILE "${manifest}")
  set(rc ${CMAKE_BINARY_DIR}/manifest/${target}.manifest.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/ApplicationManifest.rc.in ${rc} @ONLY)
  # windres does not see that the resource script depends on the manifest it names.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
  target_sources(${target} PRIVATE ${rc})
endfunction()
