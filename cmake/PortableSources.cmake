# Units that use no Windows header, relative to src/. They are part of the DLL and are
# also built natively, where their tests run under AddressSanitizer and UBSan.
set(CVNT_PORTABLE_SOURCES
  net/ByteBuffer.cpp
  net/Exception.cpp
  text/NumberText.cpp
  text/TaggedText.cpp
  text/TextBuilder.cpp
)
# Wire formats and reply reading.
list(APPEND CVNT_PORTABLE_SOURCES
  framework/ServiceMessage.cpp
  protocol/AdapterRecords.cpp
  protocol/DnsReply.cpp
  protocol/NcfPacket.cpp
  protocol/ReplyCursor.cpp
  protocol/ReplyLines.cpp
  protocol/ReplyRecordBuilder.cpp
  protocol/ServiceQuestion.cpp
)
# Discovery tables and parameters, the reading of the interface list, Configure parameters.
list(APPEND CVNT_PORTABLE_SOURCES
  discovery/AgentTarget.cpp
  discovery/DiscoveryParameters.cpp
  discovery/FoundAdapterTable.cpp
  discovery/InterfaceList.cpp
  discovery/RemoteSubnets.cpp
  discovery/ReplyQueue.cpp
  discovery/SubnetTable.cpp
  configure/ConfigureParameters.cpp
)
list(TRANSFORM CVNT_PORTABLE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/)
