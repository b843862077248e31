# nlohmann-json (Debian's nlohmann-json3-dev, headers only), by which the tests of the console
# program read its JSON back: target cvnt_nlohmann_json. The cross build searches headers under
# the mingw prefix only and must not see /usr/include, whose C library headers would replace
# mingw's; so its include folder holds nothing but a link to the library's own folder.
if(NOT TARGET cvnt_nlohmann_json)
  find_path(CVNT_NLOHMANN_JSON_ROOT nlohmann/json.hpp PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT CVNT_NLOHMANN_JSON_ROOT)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/setup.sh does)")
  endif()
  set(cvnt_json_include ${CMAKE_BINARY_DIR}/third-party/include)
  file(MAKE_DIRECTORY ${cvnt_json_include})
  file(CREATE_LINK ${CVNT_NLOHMANN_JSON_ROOT}/nlohmann ${cvnt_json_include}/nlohmann SYMBOLIC)
  add_library(cvnt_nlohmann_json INTERFACE)
  target_include_directories(cvnt_nlohmann_json SYSTEM INTERFACE ${cvnt_json_include})
endif()
