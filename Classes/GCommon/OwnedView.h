// The view a widget layer shows and answers for (a table, border or list view): the layer holds a
// reference of its own and is the view's delegate, and data source where the view has one, for as
// long as it lives. The view may outlive the layer (a call of the layer's may be on the view's
// stack), so the layer stops being its delegate and data source before it lets the view go.
#pragma once

#include "engine/base/Object.h"

#include <type_traits>
#include <utility>

namespace VELD {

template <class View> class OwnedView {
public:
    OwnedView() = default;
    OwnedView(const OwnedView&) = delete;
    OwnedView& operator=(const OwnedView&) = delete;
    ~OwnedView() { letGo(); }

    // Takes a reference to the view and makes `owner` its delegate (and data source); false, with
    // nothing held, for a null view.
    template <class Owner> bool own(View* view, Owner* owner) {
        letGo();
        if (!view)
            return false;
        m_view.reset(view);
        if constexpr (hasDataSource)
            view->setDataSource(owner);
        view->setDelegate(owner);
        return true;
    }

    View* get() const { return m_view.get(); }
    View* operator->() const { return m_view.get(); }
    explicit operator bool() const { return static_cast<bool>(m_view); }

private:
    template <class V, class = void> struct HasDataSource : std::false_type {};
    template <class V>
    struct HasDataSource<V, std::void_t<decltype(std::declval<V&>().setDataSource(nullptr))>> : std::true_type {};
    static constexpr bool hasDataSource = HasDataSource<View>::value;

    void letGo() {
        if (!m_view)
            return;
        if constexpr (hasDataSource)
            m_view->setDataSource(nullptr);
        m_view->setDelegate(nullptr);
        m_view.reset();
    }

    engine::Ref<View> m_view;
};

} // namespace VELD
