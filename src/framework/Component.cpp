/*
 * Supplies the defaults that a concrete component overrides piece by piece. Links, name and tag
 * are plain storage, opening and closing succeed at once, and a buffer or visitor that no override
 * handles goes back with an error set in it. Visitors travel along the chain through the two
 * forward methods, which lead to the neighbour's accept.
 */
#include "framework/Component.h"

#include <windows.h>

#include "framework/Visitor.h"
#include "net/ByteBuffer.h"

Component::Component() : link0_(nullptr), link1_(nullptr), tag_(0), openCount_(0) {}

Component::~Component() {
    link0_ = nullptr;
    link1_ = nullptr;
    openCount_.clear();
}

Component* Component::getLink(std::int32_t index) const { return index == 0 ? link0_ : link1_; }

bool Component::setLink(std::int32_t index, Component* component) {
    switch (index) {
    case 0:
        link0_ = component;
        return true;
    case 1:
        link1_ = component;
        return true;
    default:
        return false;
    }
}

void Component::reserved() {}

void Component::receive(ByteBuffer& buffer) { buffer.setErrorCode(ERROR_INVALID_FUNCTION); }

void Component::accept(Visitor& visitor) { visitor.setResult(ERROR_INVALID_FUNCTION); }

// The call is virtual, so the neighbour's own kind picks the visit operation. With the link unset
// the visitor keeps the result it came with.
void Component::forwardToLink0(Visitor& visitor) {
    if (link0_ != nullptr) link0_->accept(visitor);
}

void Component::forwardToLink1(Visitor& visitor) {
    if (link1_ != nullptr) link1_->accept(visitor);
}

void Component::send(ByteBuffer& buffer) { buffer.setErrorCode(ERROR_INVALID_FUNCTION); }

// openComponent counts an open only for 0, so a component with nothing to acquire can leave this
// as it is.
std::uint32_t Component::doOpen() { return 0; }

std::uint32_t Component::doClose() { return 0; }

void Component::setName(const std::string& name) { name_ = name; }

std::string Component::getName() const { return name_; }

void Component::setTag(std::uint32_t tag) { tag_ = tag; }

std::uint32_t Component::getTag() const { return tag_; }
