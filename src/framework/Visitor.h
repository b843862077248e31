#pragma once

#include <cstdint>
#include <string>

class ByteBuffer;
class Component;

// The object that travels along a chain. A component's accept calls the visit operation of
// its kind with itself and its link 0; the default visit passes the visitor along, away from
// the side it came from. The outcome of a trip is left in the result (a Win32 code).
class Visitor {
public:
    Visitor();
    // The data buffer belongs to whoever attached it.
    virtual ~Visitor();
    Visitor(const Visitor&) = delete;
    Visitor& operator=(const Visitor&) = delete;

    // One per component kind, in the visitor protocol's slot order; kinds the plug-in lacks hold theirs.
    virtual void visit1(Component* component, Component* link0);
    virtual void visit2(Component* component, Component* link0);
    virtual void visit3(Component* component, Component* link0);
    virtual void visit4(Component* component, Component* link0);
    // Does nothing: the trip ends at the component.
    virtual void visitVisitable(Component* component, Component* link0);
    virtual void visit6(Component* component, Component* link0);
    virtual void visit7(Component* component, Component* link0);
    // Does nothing.
    virtual void visit8(Component* component, Component* link0);
    virtual void setPrevious(Component* component);
    virtual void setData(ByteBuffer* data);
    virtual ByteBuffer* getData() const;
    virtual Component* getPrevious() const;
    // Unused by the plug-in: the pair holds its slots of the visitor protocol.
    virtual void setMark(std::uint32_t mark);
    virtual std::uint32_t getMark() const;

    void setResult(std::uint32_t result) { result_ = result; }
    std::uint32_t getResult() const { return result_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

protected:
    // Arrived from link 0's side: on to link 1; from anywhere else: on to link 0. The component
    // becomes the previous one either way.
    void passAlong(Component* component, Component* link0);

private:
    std::uint32_t result_;
    Component* previous_;
    ByteBuffer* data_;
    std::uint32_t mark_;
    std::string name_;
};
