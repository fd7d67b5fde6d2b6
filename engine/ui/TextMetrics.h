#pragma once
#include <string>
#include <string_view>

#include "engine/core/MathTypes.h"
#include "engine/platform/Application.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text;

// Text measurement and layout in UI units, with the real fonts and no graphics device, so
// headless layout and drawing agree. Pixels per unit is the scale the text is drawn at (the
// canvas's scale factor); glyph metrics come from the font at fontSize times that scale, so
// measuring with the drawing scale gives exactly the drawn lines.
class TextMetrics {
public:
    // Size of pText at pFontSize, wrapped at pMaxWidth when that is positive.
    static Vector2 Measure(std::string_view pText, const std::string& pFont, int pFontSize, float pMaxWidth = 0,
                           float pLineSpacing = 1, float pPixelsPerUnit = 1);
    // The width a text's content takes on lines broken only at line feeds.
    static float PreferredWidth(const Text& pText, float pPixelsPerUnit = 1);
    // The height a text's content takes in its rectangle's width (wrapped when the text wraps).
    static float PreferredHeight(const Text& pText, float pPixelsPerUnit = 1);
    // Lines and characters of a text placed in its rectangle: x right and baselines down from
    // the rectangle's top-left corner.
    static TextLayoutResult Layout(const Text& pText, float pPixelsPerUnit = 1);
    // The same for any string in a box of the options' size.
    static TextLayoutResult Layout(std::string_view pText, const std::string& pFont, int pFontSize,
                                   const TextLayoutOptions& pOptions, float pPixelsPerUnit = 1);
    // The pixel size a font is rasterised at for a size in UI units and a scale.
    static int PixelSize(int pFontSize, float pPixelsPerUnit);
    // False when no font could be opened, so sizes are estimates.
    static bool FontAvailable();
    // The language whose regional Han forms the default font shows (Chinese simplified or
    // traditional, Japanese, Korean); the system language until this is called.
    static void SetLanguage(SystemLanguage pLanguage);
};

}  // namespace engine
