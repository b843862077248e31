# Units that use no Windows header, relative to src/. They are part of the DLL and are
# also built natively, where their tests run under AddressSanitizer and UBSan.
set(CVNT_PORTABLE_SOURCES
  net/ByteBuffer.cpp
  net/Exception.cpp
  text/NumberText.cpp
  text/TaggedText.cpp
  text/TextBuilder.cpp
)
list(TRANSFORM CVNT_PORTABLE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/)
