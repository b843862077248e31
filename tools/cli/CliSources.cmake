# Units of the console program that use no Windows header, relative to tools/cli/. They are
# built into cvnt.exe and, with the tests in tests/cli/, natively and under Wine.
set(CVNT_CLI_PORTABLE_SOURCES
  CommandLine.cpp
  Commands.cpp
  ConsoleText.cpp
  Errors.cpp
  Options.cpp
  Output.cpp
  RecordFields.cpp
  RecordTable.cpp
  TableWriter.cpp
  ValueText.cpp
  WallTime.cpp
)
list(TRANSFORM CVNT_CLI_PORTABLE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
file(GLOB CVNT_CLI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../../tests/cli/*.cpp)

# What the portable units see of the plug-in, in both builds: the record key of the settings
# layer (settings/RecordKey.h, header only); the text layer, whose readers and writers of tagged
# values and addresses are the plug-in's own; and, granted by name, the plug-in's reader of
# Discover's parameters and of the ranges of SWEEP (discovery/DiscoveryParameters.h and the
# SweepRanges.h it includes), so that the program takes a search's time-out, its targets and its
# ranges exactly as the plug-in will. The discovery layer stays out of sight otherwise: its
# engine, agents and sockets are not the program's business.
function(cvnt_cli_plugin_parts target)
  cvnt_layer_headers(${target} settings)
  target_link_libraries(${target} PUBLIC cvnt_text)
  cvnt_grant_headers(${target} discovery discovery/DiscoveryParameters.h)
endfunction()
