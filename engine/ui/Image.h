#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

// How an image fills its rectangle with its sprite.
enum class ImageType {
    Simple,  // the sprite stretched over the rectangle
    Sliced,  // borders kept at their size, the middle stretched
    Tiled,   // the middle repeated
    Filled,  // only the part given by fillMethod and fillAmount is shown
};
// The shape of the shown part of a filled image.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A graphic showing a sprite. The whole rectangle takes hits, whatever the fill.
class Image : public Graphic {
public:
    const SpriteHandle& sprite() const { return m_Sprite; }
    void SetSprite(SpriteHandle pSprite) { m_Sprite = std::move(pSprite); }
    ImageType type() const { return m_Type; }
    void SetType(ImageType pType) { m_Type = pType; }
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod pMethod) { m_FillMethod = pMethod; }
    // Shown fraction of a filled image, 0..1.
    float fillAmount() const { return m_FillAmount; }
    // Clamped to 0..1; a value that is not a number is ignored (with a log line).
    void SetFillAmount(float pAmount);
    // Edge or corner the fill starts from (0 = left / bottom / first corner of the method).
    int fillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int pOrigin) { m_FillOrigin = pOrigin; }
    bool fillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool pValue) { m_FillClockwise = pValue; }
    // Draw the middle of a sliced or tiled image.
    bool fillCenter() const { return m_FillCenter; }
    void SetFillCenter(bool pValue) { m_FillCenter = pValue; }
    // Keep the sprite's aspect inside the rectangle (simple and filled images).
    bool preserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool pValue) { m_PreserveAspect = pValue; }

    // Sprite pixels per UI unit: the sprite's own value over the canvas's reference value.
    float pixelsPerUnit() const;
    bool hasBorder() const { return m_Sprite && m_Sprite->hasBorder(); }

    // Sets the rectangle's size to the sprite's size in UI units, collapsing the anchors to
    // their minimum corner. Does nothing without a sprite.
    void SetNativeSize() override;

private:
    SpriteHandle m_Sprite;
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_FillCenter = true;
    bool m_PreserveAspect = false;
};

}  // namespace engine
