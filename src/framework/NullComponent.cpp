/*
 * Stands in where no real chain exists: the caller gets a usable object instead of null, and
 * learns from the error codes that nothing is behind it.
 */
#include "framework/NullComponent.h"

#include <windows.h>

#include "net/ByteBuffer.h"

namespace {

NullComponent theNullComponent;

}  // namespace

NullComponent::NullComponent() { setName("null"); }

NullComponent::~NullComponent() = default;

void NullComponent::receive(ByteBuffer& buffer) { buffer.setErrorCode(ERROR_INVALID_HANDLE); }

void NullComponent::send(ByteBuffer& buffer) { buffer.setErrorCode(ERROR_INVALID_HANDLE); }

// Being non-zero, this keeps openComponent from counting, so the next open is refused as well.
std::uint32_t NullComponent::doOpen() { return ERROR_INVALID_HANDLE; }

std::uint32_t NullComponent::doClose() { return ERROR_INVALID_HANDLE; }

NullComponent& NullComponent::instance() { return theNullComponent; }
