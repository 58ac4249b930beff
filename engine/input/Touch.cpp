/*
 * Converts the stored top-left-origin screen points through the shared Director at every call, so
 * no GL coordinates are kept in the touch.
 */
#include "engine/input/Touch.h"

#include "engine/base/Director.h"

namespace engine {

Point Touch::getLocation() const {
    return Director::sharedDirector()->convertToGL(m_point);
}

Point Touch::getPreviousLocation() const {
    return Director::sharedDirector()->convertToGL(m_prevPoint);
}

Point Touch::getStartLocation() const {
    return Director::sharedDirector()->convertToGL(m_startPoint);
}

} // namespace engine
