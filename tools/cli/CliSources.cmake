# Units of the console program that use no Windows header, relative to tools/cli/. They are
# built into cvnt.exe and, with the tests in tests/cli/, natively and under Wine.
set(CVNT_CLI_PORTABLE_SOURCES
  AdapterSearch.cpp
  AdapterWatch.cpp
  BufferStrings.cpp
  CallFailure.cpp
  CliProgram.cpp
  CommandLine.cpp
  ConfigureCommand.cpp
  ConfigureOptions.cpp
  CsvWriter.cpp
  DiscoveryCommand.cpp
  DiscoveryOptions.cpp
  ErrorText.cpp
  FilterText.cpp
  Ipv4Text.cpp
  JsonWriter.cpp
  PluginLoader.cpp
  PluginSession.cpp
  RecordFields.cpp
  RecordOutput.cpp
  RecordTable.cpp
  RegisterCommand.cpp
  RegisterOptions.cpp
  RemoteSubnetEntry.cpp
  ResolveCommand.cpp
  ResultExplanation.cpp
  SubcommandTable.cpp
  TableWriter.cpp
  UsageError.cpp
  VersionCommand.cpp
  VersionResource.cpp
  WatchCommand.cpp
  WatchOptions.cpp
  WatchOutput.cpp
)
list(TRANSFORM CVNT_CLI_PORTABLE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
file(GLOB CVNT_CLI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../../tests/cli/*.cpp)
