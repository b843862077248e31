#pragma once

#include <cstdint>
#include <string>

#include "os/AtomicCounter.h"
#include "os/Lockable.h"

class ByteBuffer;
class Visitor;

// A named object with two neighbour links. A component never owns its neighbours: whoever
// built the chain destroys it. Unsupported operations report 1 (ERROR_INVALID_FUNCTION) in
// the object that came in.
class Component : public Lockable {
public:
    Component();
    // Clears both links and the counter; neither closes the component nor touches the neighbours.
    ~Component() override;

    // Index 0 gives link 0, any other index link 1.
    virtual Component* getLink(std::int32_t index) const;
    // Index 0 or 1 sets that link and returns true; any other index changes nothing.
    virtual bool setLink(std::int32_t index, Component* component);
    // Unused: it holds its slot of the component protocol, so that later operations keep theirs.
    virtual void reserved();
    // A buffer arriving from link 1's side.
    virtual void receive(ByteBuffer& buffer);
    // Calls the visit operation of the component's kind; a plain component sets result 1.
    virtual void accept(Visitor& visitor);
    // Hands the visitor to that link's accept; an unset link drops it silently.
    virtual void forwardToLink0(Visitor& visitor);
    virtual void forwardToLink1(Visitor& visitor);
    // A buffer to be passed on towards the network.
    virtual void send(ByteBuffer& buffer);
    // Reached through openComponent / closeComponent only on the first open and the last close.
    virtual std::uint32_t doOpen();
    virtual std::uint32_t doClose();
    virtual void setName(const std::string& name);
    virtual std::string getName() const;
    // Unused by the plug-in: the pair holds its slots of the component protocol.
    virtual void setTag(std::uint32_t tag);
    virtual std::uint32_t getTag() const;

    // Successful opens not yet closed; one below zero after a close too many.
    std::int32_t openCount() const { return openCount_.value(); }

private:
    friend std::uint32_t openComponent(Component& component);
    friend std::uint32_t closeComponent(Component& component);

    Component* link0_;
    Component* link1_;
    std::string name_;
    std::uint32_t tag_;
    AtomicCounter openCount_;
};
