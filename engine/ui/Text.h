#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// Where content sits inside a rectangle (texts, layout groups).
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// Horizontal and vertical position of an anchor as fractions from the left and from the top.
Vector2 AnchorFractions(TextAnchor pAnchor);

// A graphic showing a line or block of text in its rectangle. Only the content and its
// settings live here; shaping and drawing are done by the renderer.
class Text : public Graphic {
public:
    const std::string& text() const { return m_Text; }
    void SetText(const std::string& pText) { m_Text = pText; }
    // Font resource name; empty means the default font.
    const std::string& font() const { return m_Font; }
    void SetFont(const std::string& pFont) { m_Font = pFont; }
    // Size in UI units; values below 1 become 1 (with a log line).
    int fontSize() const { return m_FontSize; }
    void SetFontSize(int pSize);
    TextAnchor alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor pAlignment) { m_Alignment = pAlignment; }
    // Break lines at the rectangle's width (otherwise lines run past it).
    bool wrap() const { return m_Wrap; }
    void SetWrap(bool pWrap) { m_Wrap = pWrap; }
    // Line distance as a multiple of the font's line height.
    float lineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float pSpacing) { m_LineSpacing = pSpacing; }

private:
    std::string m_Text;
    std::string m_Font;
    int m_FontSize = 14;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_Wrap = true;
    float m_LineSpacing = 1;
};

}  // namespace engine
