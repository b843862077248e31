# The release package: cmake --build build/win --target package gives two zips in the build
# folder:
#   cvnt-VERSION-win64.zip          the plug-in and cvnt.exe without their debug information,
#                                   README.txt and SHA256SUMS, in one folder of that name;
#   cvnt-VERSION-win64-symbols.zip  that debug information (DWARF, which gdb and addr2line read)
#                                   as cvntncf.dll.debug and cvnt.exe.debug.
# A stripped binary names its debug file and that file's CRC-32 in a .gnu_debuglink section, so
# a debugger that finds the file beside it (or in its debug folder) reads the crash of a released
# binary with the sources' names and lines. tests/cli/check_package.py checks both zips.
set(CVNT_STAGE ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_SOURCE_DIR}/cmake/PackageReadme.txt.in ${CVNT_STAGE}/README.txt @ONLY
               NEWLINE_STYLE CRLF)

set(released "")
set(symbols "")
foreach(target cvntncf cvnt)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(name ${target}.dll)
  else()
    set(name ${target}.exe)
  endif()
  if(CMAKE_OBJCOPY)
    # GNU toolchains: the build's file keeps its debug information (the tests run it); the
    # package gets a stripped copy linked to the separate debug file.
    add_custom_command(OUTPUT ${CVNT_STAGE}/bin/${name} ${CVNT_STAGE}/symbols/${name}.debug
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CVNT_STAGE}/bin ${CVNT_STAGE}/symbols
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${CVNT_STAGE}/symbols/${name}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${CVNT_STAGE}/symbols/${name}.debug
                $<TARGET_FILE:${target}> ${CVNT_STAGE}/bin/${name}
        DEPENDS ${target}
        COMMENT "Separating the debug information of ${name}" VERBATIM)
    list(APPEND released ${CVNT_STAGE}/bin/${name})
    list(APPEND symbols ${CVNT_STAGE}/symbols/${name}.debug)
  else()
    # Visual Studio's linker already keeps the debug information apart, in a PDB file.
    list(APPEND released $<TARGET_FILE:${target}>)
    list(APPEND symbols $<TARGET_PDB_FILE:${target}>)
  endif()
endforeach()
list(JOIN released "|" summed)
add_custom_command(OUTPUT ${CVNT_STAGE}/SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CVNT_STAGE}/SHA256SUMS "-DFILES=${summed}|${CVNT_STAGE}/README.txt"
            -P ${CMAKE_SOURCE_DIR}/cmake/Sha256Sums.cmake
    DEPENDS ${released} ${CVNT_STAGE}/README.txt ${CMAKE_SOURCE_DIR}/cmake/Sha256Sums.cmake
    COMMENT "Writing SHA256SUMS of the release package" VERBATIM)
add_custom_target(cvnt_package_files ALL DEPENDS ${released} ${symbols} ${CVNT_STAGE}/SHA256SUMS)

# One zip per component, each file in a folder named after its zip.
set(CVNT_PACKAGE_NAME cvnt-${PROJECT_VERSION}-win64)
install(FILES ${released} ${CVNT_STAGE}/README.txt ${CVNT_STAGE}/SHA256SUMS DESTINATION ${CVNT_PACKAGE_NAME}
        COMPONENT release)
install(FILES ${symbols} DESTINATION ${CVNT_PACKAGE_NAME}-symbols COMPONENT symbols)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME cvnt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${CVNT_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release symbols)
set(CPACK_ARCHIVE_RELEASE_FILE_NAME ${CVNT_PACKAGE_NAME})
set(CPACK_ARCHIVE_SYMBOLS_FILE_NAME ${CVNT_PACKAGE_NAME}-symbols)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Network transport plug-in for print-server adapters, with its console program")
include(CPack)

if(NOT CVNT_BUILD_TESTS)
  return()
endif()
# Both zips; the unpacked program searches the adapter stand-in on 127.0.0.1:5353 (the port of
# the other loopback tests, hence their lock).
add_test(NAME package.ZipsHoldTheTestedCodeStrippedAndItsSymbols
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/cli/check_package.py
                 --zip ${CMAKE_BINARY_DIR}/${CVNT_PACKAGE_NAME}.zip
                 --symbols ${CMAKE_BINARY_DIR}/${CVNT_PACKAGE_NAME}-symbols.zip
                 --dll $<TARGET_FILE:cvntncf> --exe $<TARGET_FILE:cvnt> --version ${PROJECT_VERSION}
                 --company "${CVNT_COMPANY}" --copyright "${CVNT_COPYRIGHT}" --addr2line ${CMAKE_ADDR2LINE}
                 -- ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(package.ZipsHoldTheTestedCodeStrippedAndItsSymbols PROPERTIES RESOURCE_LOCK plugin-state
                     TIMEOUT 300)
