#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}  // namespace engine

// An underline that follows its label: every frame the line's width becomes the width the
// label's current text takes when laid out, so a link is underlined exactly in every language.
class ZelTextUnderline : public engine::Component {
public:
    // The label the line runs under.
    engine::Weak<engine::Text> Label;
    // UI units the line reaches past each end of the text.
    float Overhang = 2;

    // Sets the line's width from the label's laid-out text, at most the label's own width.
    void Fit();

    void Start() override { Fit(); }
    void LateUpdate() override;

private:
    std::string m_FittedText;
    int m_FittedSize = -1;
};
