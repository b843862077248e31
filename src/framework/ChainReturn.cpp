#include "framework/ChainReturn.h"

#include "framework/ComponentFactory.h"

void ChainReturn::operator()(Component* top) const noexcept {
    if (factory_ != nullptr) factory_->destroy(top);
}
