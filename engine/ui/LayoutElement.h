#pragma once
#include "engine/core/Component.h"

namespace engine {

// Per-child layout settings read by layout groups.
class LayoutElement : public Component {
public:
    // The layout groups leave this child where it is and give it no cell.
    bool ignoreLayout() const { return m_IgnoreLayout; }
    void SetIgnoreLayout(bool pValue) { m_IgnoreLayout = pValue; }

private:
    bool m_IgnoreLayout = false;
};

}  // namespace engine
