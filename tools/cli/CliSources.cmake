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
