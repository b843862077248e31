# cvnt_version_resource(TARGET DESCRIPTION): gives a Windows executable or DLL target a
# VERSIONINFO resource with the project's version, company and copyright (cmake/Version.cmake),
# its description and the file name it is built as (the OriginalFilename field), which
# Explorer's Details tab and installers show.
function(cvnt_version_resource target description)
  get_target_property(type ${target} TYPE)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(CVNT_RC_DESCRIPTION "${description}")
  set(CVNT_RC_INTERNAL_NAME "${output_name}")
  if(type STREQUAL "SHARED_LIBRARY")
    set(CVNT_RC_FILE_TYPE VFT_DLL)
    set(CVNT_RC_FILE_NAME "${output_name}.dll")
  else()
    set(CVNT_RC_FILE_TYPE VFT_APP)
    set(CVNT_RC_FILE_NAME "${output_name}.exe")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
