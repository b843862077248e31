#pragma once
// The signatures of the client library's functions as this plug-in calls them. Every function
// returns a status, 0 for success. Functions that act for a client take its id first; those that
// act on an opened device take the device handle next. Texts are 8-bit; an output text is
// written into (buffer, size) and its needed size, NUL included, into `needed`.

#include <windows.h>

#include <cstdint>

namespace pcm {

using Status = std::uint32_t;
using Id = std::uint32_t;
using Handle = std::uint32_t;
// Called by the library for alerts, notifications, reports and asynchronous data.
using Callback = void(WINAPI*)(Handle handle, const char* text, void* context);

// Outside the slots of PcmClient.
using InitializeFn = Status(WINAPI*)();                              // PcmInitialize, PcmUninitialize
using GetClientIdFn = Status(WINAPI*)(Id* id, const char* host);     // PcmGetClientId

// With the client id.
using IdFn = Status(WINAPI*)(Id id);
using IdTextFn = Status(WINAPI*)(Id id, const char* text);
using IdTwoTextsFn = Status(WINAPI*)(Id id, const char* first, const char* second);  // PcmDiscovery
using IdQueryFn = Status(WINAPI*)(Id id, const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
using IdOpenFn = Status(WINAPI*)(Id id, const char* name, Handle* handle);
using IdRegisterFn = Status(WINAPI*)(Id id, Callback callback, void* context);

// With the client id and a device handle.
using HandleFn = Status(WINAPI*)(Id id, Handle handle);
using HandleStateFn = Status(WINAPI*)(Id id, Handle handle, std::uint32_t* state);
using HandleGetTextFn = Status(WINAPI*)(Id id, Handle handle, const char* name, char* buffer, std::uint32_t size,
                                        std::uint32_t* needed);
using HandleSetTextFn = Status(WINAPI*)(Id id, Handle handle, const char* name, const char* value);
using HandleGetLongFn = Status(WINAPI*)(Id id, Handle handle, const char* name, std::uint32_t* value);
using HandleSetLongFn = Status(WINAPI*)(Id id, Handle handle, const char* name, std::uint32_t value);
using HandleGetBytesFn = Status(WINAPI*)(Id id, Handle handle, const char* name, std::uint8_t* buffer,
                                         std::uint32_t size, std::uint32_t* needed);
using HandleSetBytesFn = Status(WINAPI*)(Id id, Handle handle, const char* name, const std::uint8_t* data,
                                         std::uint32_t size);
using HandleExchangeFn = Status(WINAPI*)(Id id, Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                         std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned);
using HandleStartJobFn = Status(WINAPI*)(Id id, Handle handle, const char* document, std::uint32_t* job);
using HandleStartJobWFn = Status(WINAPI*)(Id id, Handle handle, const wchar_t* document, std::uint32_t* job);
using HandleWriteFn = Status(WINAPI*)(Id id, Handle handle, const std::uint8_t* data, std::uint32_t size,
                                      std::uint32_t* written);
using HandleRegisterFn = Status(WINAPI*)(Id id, Handle handle, Callback callback, void* context);

// Without the client id.
using PlainFn = Status(WINAPI*)();
using PlainTextFn = Status(WINAPI*)(const char* text);
using PlainTwoTextsFn = Status(WINAPI*)(const char* first, const char* second);

}  // namespace pcm
