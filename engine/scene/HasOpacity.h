// What fade actions need of a node: an opacity from 0 (transparent) to 255 (opaque). Nodes that
// draw with an opacity (colour layers, sprites) implement it next to their Node base.
#pragma once

#include <cstdint>

namespace engine {

class HasOpacity {
public:
    virtual uint8_t getOpacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;

protected:
    ~HasOpacity() = default;
};

} // namespace engine
