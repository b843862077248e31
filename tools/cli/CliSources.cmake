# Units of the console program that use no Windows header, relative to tools/cli/. They are
# built into cvnt.exe and, with the tests in tests/cli/, natively and under Wine.
set(CVNT_CLI_PORTABLE_SOURCES
  AdapterWatch.cpp
  CommandLine.cpp
  Commands.cpp
  ConsoleLines.cpp
  ConsoleText.cpp
  DelayedNotice.cpp
  Errors.cpp
  FilterTags.cpp
  Options.cpp
  Output.cpp
  RecordFields.cpp
  RecordTable.cpp
  SearchProgress.cpp
  SearchReportText.cpp
  TableWriter.cpp
  TargetList.cpp
  ValueText.cpp
  VersionResource.cpp
  WallTime.cpp
  XlsxWorkbook.cpp
  ZipArchive.cpp
)
list(TRANSFORM CVNT_CLI_PORTABLE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
file(GLOB CVNT_CLI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../../tests/cli/*.cpp)

# What the portable units see of the plug-in, in both builds: the record key of the settings
# layer (settings/RecordKey.h, header only); the text layer, whose readers and writers of tagged
# values and addresses are the plug-in's own; and, granted by name, the plug-in's readers of
# Discover's parameters: discovery/DiscoveryParameters.h with the SweepRanges.h it includes (a
# search's time-out, the hosts of its ranges and what they leave out) and RemoteSubnets.h with
# SubnetTable.h (where a RemoteSubnets entry aims its query), so that the program takes a text
# exactly as the plug-in will; and PassWindow.h, with the SearchTargets.h and SendPacer.h it
# includes, so that the live line lays out a search as the plug-in's window runs it. The
# discovery layer stays out of sight otherwise: its engine, agents and sockets are not the
# program's business.
function(cvnt_cli_plugin_parts target)
  cvnt_layer_headers(${target} settings)
  target_link_libraries(${target} PUBLIC cvnt_text)
  cvnt_grant_headers(${target} discovery discovery/DiscoveryParameters.h discovery/RemoteSubnets.h
                     discovery/SubnetTable.h discovery/PassWindow.h)
endfunction()
