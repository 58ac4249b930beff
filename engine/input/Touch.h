// One finger on the screen, and the event that accompanies touch callbacks.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Object {
public:
    Touch(int id, const Point& screenPoint)
        : m_id(id), m_point(screenPoint), m_prevPoint(screenPoint), m_startPoint(screenPoint) {}

    int getId() const { return m_id; }
    // Locations in GL coordinates (points, origin bottom-left).
    Point getLocation() const;
    Point getPreviousLocation() const;
    Point getStartLocation() const;
    // Locations in screen coordinates (points, origin top-left).
    const Point& getLocationInView() const { return m_point; }
    const Point& getPreviousLocationInView() const { return m_prevPoint; }

    void moveTo(const Point& screenPoint) {
        m_prevPoint = m_point;
        m_point = screenPoint;
    }

private:
    int m_id;
    Point m_point;
    Point m_prevPoint;
    Point m_startPoint;
};

class Event : public Object {};

} // namespace engine
