# The release package: cmake --build build/win --target package gives cvnt-VERSION-win64.zip in
# the build folder, holding the plug-in, cvnt.exe and a short text for Windows users, in one
# folder of the same name. tests/cli/check_package.py checks it.
configure_file(${CMAKE_SOURCE_DIR}/cmake/PackageReadme.txt.in ${CMAKE_BINARY_DIR}/package/README.txt @ONLY
               NEWLINE_STYLE CRLF)
# The built files themselves (install(TARGETS) would add the DLL's import library).
install(FILES $<TARGET_FILE:cvntncf> $<TARGET_FILE:cvnt> ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME cvnt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CVNT_PACKAGE_NAME cvnt-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${CVNT_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Network transport plug-in for print-server adapters, with its console program")
include(CPack)

if(NOT CVNT_BUILD_TESTS)
  return()
endif()
add_test(NAME package.ZipHoldsTheTestedFiles
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/cli/check_package.py
                 --zip ${CMAKE_BINARY_DIR}/${CVNT_PACKAGE_NAME}.zip --dll $<TARGET_FILE:cvntncf>
                 --exe $<TARGET_FILE:cvnt> --version ${PROJECT_VERSION} -- ${CMAKE_CROSSCOMPILING_EMULATOR})
