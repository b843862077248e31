# Units of the console program that use no Windows header, relative to tools/cli/. They are
# built into cvnt.exe and, with the tests in tests/cli/, natively and under Wine.
set(CVNT_CLI_PORTABLE_SOURCES
  AdapterWatch.cpp
  CommandLine.cpp
  Commands.cpp
  ConsoleLines.cpp
  ConsoleText.cpp
  Errors.cpp
  FilterTags.cpp
  Options.cpp
  Output.cpp
  RecordFields.cpp
  RecordTable.cpp
  SearchProgress.cpp
  SearchReportText.cpp
  TableWriter.cpp
  ValueText.cpp
  VersionResource.cpp
  WallTime.cpp
  XlsxWorkbook.cpp
  ZipArchive.cpp
)
list(TRANSFORM CVNT_CLI_PORTABLE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
file(GLOB CVNT_CLI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../../tests/cli/*.cpp)

# The live line lays out a search as the plug-in runs it, with the plug-in's own readers of
# Discover's text (its parameters, subnet table and SWEEP ranges, all portable
# units of the discovery layer): their headers, and the discovery library on the link of what
# links TARGET, without that layer's include root.
function(cvnt_cli_search_readers target)
  cvnt_layer_headers(${target} discovery)
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES $<LINK_ONLY:cvnt_discovery>)
endfunction()
