/*
 * Builds the demo UI in code, with two canvases and everything on them. The entry point at the end
 * first registers the in-memory textures under resource names, then creates the main canvas and
 * passes it, or the panel on it, to one builder function per section. These functions share no
 * variables and are tied together by the parent transforms they receive and by the texture names.
 * Nearly all of them place things through the same small helpers, which measure from the parent's
 * top-left corner, so a child's numbers are relative to its parent and moving a parent moves its
 * contents.
 */
#include "DemoScene.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/TextureData.h"
#include "engine/render/gl/SdfSprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Splits a 0xRRGGBB number into three channels of 0..1. For 0xff7043 the bytes are 255, 112 and
// 67, giving 1, about 0.44 and about 0.26. Bits above the lowest 24 are ignored, so opacity has to
// come through pAlpha.
Color Hex(unsigned pRgb, float pAlpha = 1) {
    return {float((pRgb >> 16) & 255) / 255.0f, float((pRgb >> 8) & 255) / 255.0f, float(pRgb & 255) / 255.0f, pAlpha};
}

// A rectangle anchored at the parent's top-left corner: pPos is its top-left corner
// measured right and down from there.
GameObject* Box(const std::string& pName, Transform* pParent, Vector2 pPos, Vector2 pSize) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    RectTransform* rt = go->rectTransform();
    // In anchors and pivots y is 1 at the top, so {0, 1} is the top-left corner of the parent and
    // of the box itself.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    // The y axis points up here while pPos.y counts down, hence the sign change: {40, 110} becomes
    // (40, -110).
    rt->SetAnchoredPosition({pPos.x, -pPos.y});
    // Both anchors are the same point, so the size delta is the whole size of the box and does not
    // follow the parent's size.
    rt->SetSizeDelta(pSize);
    return go;
}

// The part of pSprite before the question mark picks the form and the rest sets its parameters.
// Sliced is the default, for boxes and pills of free proportions. Icons ask for Simple, and
// progress images for Filled, whose amount the caller sets afterwards.
Image* Shape(const std::string& pName, Transform* pParent, Vector2 pPos, Vector2 pSize, const std::string& pSprite,
             Color pColor, ImageType pType = ImageType::Sliced) {
    GameObject* go = Box(pName, pParent, pPos, pSize);
    auto* image = go->AddComponent<Image>();
    image->SetSprite(SdfSprites::Make(pSprite));
    image->SetType(pType);
    image->SetColor(pColor);
    return image;
}

// pSize is the box and pSize_ the font size. Alignment works inside the box, so most callers give
// a text the full size of the thing it belongs to.
Text* Label(const std::string& pName, Transform* pParent, Vector2 pPos, Vector2 pSize, const std::string& pText,
            int pSize_, Color pColor, TextAnchor pAlign = TextAnchor::MiddleCenter, const std::string& pFont = "") {
    GameObject* go = Box(pName, pParent, pPos, pSize);
    auto* text = go->AddComponent<Text>();
    text->SetText(pText);
    text->SetFontSize(pSize_);
    text->SetColor(pColor);
    text->SetAlignment(pAlign);
    text->SetFont(pFont);
    return text;
}

// Replaces the placement made by Box, so the position and size given to Label no longer count once
// this has run.
void StretchText(Text* pText) {
    pText->rectTransform()->StretchFull();
}

// Each call makes a material of its own, so changing one text's effect leaves the others alone. A
// width of 0 or a shadow of {0, 0} leaves those properties unset on the material. The shadow is
// black at 35% opacity whatever the outline colour.
std::shared_ptr<Material> Outlined(float pWidth, Color pColor, Vector2 pShadow = {0, 0}) {
    auto m = std::make_shared<Material>("text effect", ShadingKind::Unlit);
    if (pWidth > 0) {
        m->SetFloat("outline", pWidth);
        m->SetColor("outlineColor", pColor);
    }
    if (pShadow != Vector2(0, 0)) {
        m->SetFloat("shadowX", pShadow.x);
        m->SetFloat("shadowY", pShadow.y);
        m->SetColor("shadowColor", {0, 0, 0, 0.35f});
    }
    return m;
}

// Textures made in memory: a sky gradient, a framed tile for slicing, a checker board.
void RegisterTextures() {
    // The colour changes only from row to row, so four columns are enough and the image is
    // stretched to the screen width.
    auto sky = TextureData::Create(4, 256);
    for (int y = 0; y < 256; ++y) {
        // Dividing by 255, the last row, makes t run from exactly 0 to exactly 1, so both end
        // colours are reached.
        float t = float(y) / 255.0f;
        Color top = Hex(0x6ec6ff), bottom = Hex(0xb388ff);
        for (int x = 0; x < 4; ++x) {
            // The first 4 is the texture's width and the last one the bytes per pixel (RGBA). They
            // are equal only by chance, so a wider texture needs the first and the loop bound
            // changed but not the last.
            std::uint8_t* p = &sky->Pixels[(size_t(y) * 4 + size_t(x)) * 4];
            p[0] = std::uint8_t(255 * (top.r + (bottom.r - top.r) * t));
            p[1] = std::uint8_t(255 * (top.g + (bottom.g - top.g) * t));
            p[2] = std::uint8_t(255 * (top.b + (bottom.b - top.b) * t));
            p[3] = 255;
        }
    }
    Resources::Register<TextureData>("demo/sky", sky);

    // A square tile drawn in rings: brown for the outer 6 pixels, then 2 of cream, 2 of orange,
    // and cream up to the middle.
    auto frame = TextureData::Create(48, 48, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Distance to the nearest side, 0 on the outermost pixels and 23 in the centre. Pixel
            // (9, 30) has distances 9, 38, 30 and 17, so edge is 9 and it belongs to the stripe.
            int edge = std::min(std::min(x, 47 - x), std::min(y, 47 - y));
            std::uint8_t* p = &frame->Pixels[(size_t(y) * 48 + size_t(x)) * 4];
            bool border = edge < 6, stripe = edge >= 8 && edge < 10;
            // These constants are laid out as RRGGBBAA, unlike the ones given to Hex. The shifts
            // below bring each channel down to the low byte, which the cast keeps.
            std::uint32_t c = border ? 0x8d6e63ff : stripe ? 0xffcc80ff : 0xfff3e0ff;
            p[0] = std::uint8_t(c >> 24);
            p[1] = std::uint8_t(c >> 16);
            p[2] = std::uint8_t(c >> 8);
            p[3] = 255;
        }
    Resources::Register<TextureData>("demo/frame", frame);

    auto checker = TextureData::Create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Integer division numbers the 8-pixel squares, and the parity of the sum alternates
            // them both ways: pixel (0, 0) gives 0 and is dark, (8, 0) gives 1 and is light, (8,
            // 8) gives 2 and is dark again.
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            std::uint8_t* p = &checker->Pixels[(size_t(y) * 64 + size_t(x)) * 4];
            p[0] = dark ? 255 : 255;
            p[1] = dark ? 138 : 224;
            p[2] = dark ? 101 : 178;
            p[3] = 255;
        }
    Resources::Register<TextureData>("demo/checker", checker);
}

// Two large buttons above a row of eight round icons. Icons and texts are children of their
// button, so their positions count from its corner: the 80-unit play icon at y 35 is centred in a
// height of 150.
void BuildButtons(Transform* pPanel) {
    Image* play = Shape("Play", pPanel, {40, 110}, {420, 150}, "sdf:pill?shadow=10&sy=-8&gloss=0.8&grad=0.25&outline=5&oc=2e7d32",
                        Hex(0x66bb6a));
    Shape("PlayIcon", play->transform(), {50, 35}, {80, 80}, "sdf:triangle", Color::White());
    Text* t = Label("PlayText", play->transform(), {110, 0}, {300, 150}, "Play", 64, Color::White());
    t->SetMaterial(Outlined(3, Hex(0x2e7d32), {0, -4}));

    Image* shop = Shape("Shop", pPanel, {500, 110}, {420, 150}, "sdf:roundrect?r=40&shadow=10&sy=-8&gloss=0.8&grad=0.25&outline=5&oc=1565c0",
                        Hex(0x42a5f5));
    Shape("ShopStar", shop->transform(), {40, 30}, {90, 90}, "sdf:star?inner=0.48&outline=4&oc=f57f17", Hex(0xffd54f));
    Text* s = Label("ShopText", shop->transform(), {120, 0}, {300, 150}, "Магазин", 56, Color::White());
    s->SetMaterial(Outlined(3, Hex(0x1565c0), {0, -4}));

    // icons and colors are read with the same index, and the loop below runs to a fixed 8, so an
    // entry must be added to or removed from both arrays and the loop count together.
    const char* icons[] = {"sdf:check?w=14", "sdf:cross?w=14", "sdf:plus?w=14", "sdf:arrow?w=12", "sdf:lock", "sdf:heart",
                           "sdf:ring?w=14", "sdf:star"};
    unsigned colors[] = {0x43a047, 0xe53935, 0x1e88e5, 0x8e24aa, 0x6d4c41, 0xec407a, 0xfb8c00, 0xfdd835};
    for (int i = 0; i < 8; ++i) {
        // Steps of 111 leave 11 units between circles 100 wide. The last one starts at 40 + 7 *
        // 111 = 817 and ends at 917, inside the 960-unit panel.
        Image* bg = Shape("Icon" + std::to_string(i), pPanel, {40 + float(i) * 111, 300}, {100, 100},
                          "sdf:circle?shadow=6&sy=-5&outline=4&oc=ffffff", Hex(0xffffff), ImageType::Simple);
        bg->SetColor(Hex(0xfafafa));
        // A margin of 22 on both sides of 56 adds up to the circle's 100, which centres the glyph.
        Shape("Glyph", bg->transform(), {22, 22}, {56, 56}, icons[i], Hex(colors[i]), ImageType::Simple);
    }
}

void BuildFills(Transform* pPanel) {
    Label("FillsTitle", pPanel, {40, 430}, {900, 50}, "Filled and sliced images", 36, Hex(0x5d4037),
          TextAnchor::MiddleLeft);
    // Progress ring: a faint full ring under a radial fill.
    Shape("RingTrack", pPanel, {40, 500}, {150, 150}, "sdf:ring?w=22", Hex(0x000000, 0.12f), ImageType::Simple);
    // Uses the track's rectangle and sprite description, so the part left unfilled shows the track
    // exactly. It is created after the track to lie over it.
    Image* ring = Shape("Ring", pPanel, {40, 500}, {150, 150}, "sdf:ring?w=22", Hex(0xff7043), ImageType::Filled);
    ring->SetFillMethod(FillMethod::Radial360);
    ring->SetFillOrigin(2);
    // The text below is a fixed string and not derived from this amount, so the two have to be
    // changed together.
    ring->SetFillAmount(0.68f);
    Label("RingText", ring->transform(), {0, 0}, {150, 150}, "68%", 40, Hex(0x5d4037));

    Image* pie = Shape("Pie", pPanel, {220, 500}, {150, 150}, "sdf:circle?outline=6&oc=ffffff", Hex(0x26c6da),
                       ImageType::Filled);
    pie->SetFillMethod(FillMethod::Radial360);
    pie->SetFillOrigin(2);
    pie->SetFillAmount(0.7f);

    // Horizontal bar: a track with a filled pill over it.
    Shape("BarTrack", pPanel, {400, 530}, {520, 60}, "sdf:pill?outline=4&oc=00000022", Hex(0xeeeeee));
    // Covers the same rectangle as its track; only the fill amount shortens it.
    Image* bar = Shape("Bar", pPanel, {400, 530}, {520, 60}, "sdf:pill?gloss=1&grad=0.3", Hex(0xab47bc), ImageType::Filled);
    bar->SetFillMethod(FillMethod::Horizontal);
    bar->SetFillAmount(0.55f);
    // Belongs to the panel and not to the bar. The bar ends at y 590, so the text at 600 sits just
    // under it.
    Label("BarText", pPanel, {400, 600}, {520, 40}, "Level 12: 55%", 30, Hex(0x6a1b9a), TextAnchor::MiddleRight);

    // The same framed bitmap sliced into a wide panel and filled radially.
    GameObject* slicedGo = Box("Sliced", pPanel, {40, 660}, {560, 120});
    auto* sliced = slicedGo->AddComponent<Image>();
    // The borders of 12 pixels take in the whole decoration, which ends 10 pixels from the edge.
    // Corners therefore keep their shape, and what gets stretched in the centre is plain cream.
    // Thickening the frame beyond 12 pixels would smear it.
    sliced->SetSprite(Sprite::Create("frame", "demo/frame", {48, 48}, {12, 12, 12, 12}, 50));
    sliced->SetType(ImageType::Sliced);
    Label("SlicedText", slicedGo->transform(), {0, 0}, {560, 120}, "Sliced bitmap frame", 36, Hex(0x5d4037));

    GameObject* radialGo = Box("RadialBitmap", pPanel, {640, 660}, {120, 120});
    auto* radial = radialGo->AddComponent<Image>();
    // The same registered texture without slice borders, as this image is filled and not sliced.
    radial->SetSprite(Sprite::Create("frame", "demo/frame", {48, 48}));
    radial->SetType(ImageType::Filled);
    radial->SetFillMethod(FillMethod::Radial360);
    radial->SetFillAmount(0.75f);

    GameObject* rawGo = Box("Raw", pPanel, {790, 660}, {120, 120});
    auto* raw = rawGo->AddComponent<RawImage>();
    raw->SetTexture("demo/checker", {64, 64});
    raw->SetUvRect({0.25f, 0.25f, 0.5f, 0.5f});
}

// A framed window onto a grid of 25 level cells, taller than the window. The nesting is frame,
// viewport, content, cells: the viewport clips, the content moves, and the ScrollRect on the frame
// ties them together.
void BuildScrollView(Transform* pRoot, float pScroll) {
    Image* frame = Shape("LevelsFrame", pRoot, {60, 1010}, {960, 400}, "sdf:roundrect?r=36&shadow=14&sy=-8&outline=4&oc=ffffff",
                         Hex(0xfff8e1));
    // The frame less a margin of 16 on each side: 960 - 32 = 928 and 400 - 32 = 368.
    GameObject* viewport = Box("Viewport", frame->transform(), {16, 16}, {928, 368});
    // The mask takes its shape from the Image added next, which has no sprite and so covers the
    // plain rectangle. That image serves only for clipping and is not shown.
    viewport->AddComponent<Mask>()->SetShowMaskGraphic(false);
    viewport->AddComponent<Image>();
    // The height is worked out by hand from the grid below: five rows of 160, four gaps of 22 and
    // two paddings of 14 make 800 + 88 + 28 = 916. Changing the cell count, size, spacing or
    // padding means changing it here and in the scroll offset at the end.
    GameObject* content = Box("Content", viewport->transform(), {0, 0}, {928, 916});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({160, 160});
    grid->SetSpacing({22, 22});
    grid->SetPadding({14, 14, 14, 14});
    grid->SetConstraint(GridConstraint::FixedColumnCount);
    grid->SetConstraintCount(5);
    for (int i = 0; i < 25; ++i) {
        // i starts at 0 while names and numbers start at 1, so levels 1 to 13 are open and 14 to
        // 25 locked.
        bool locked = i >= 13;
        // Made without Box because the grid layout gives the cells their position and size.
        GameObject* cell = GameObject::CreateUI("Level" + std::to_string(i + 1), content->transform());
        auto* img = cell->AddComponent<Image>();
        img->SetSprite(SdfSprites::Make(locked ? "sdf:roundrect?r=32&shadow=6&sy=-5&grad=0.2"
                                               : "sdf:roundrect?r=32&shadow=6&sy=-5&gloss=0.7&grad=0.2&outline=4&oc=ffffffaa"));
        img->SetType(ImageType::Sliced);
        // Open cells repeat three colours: level 1 is orange, 2 blue, 3 green and 4 orange again.
        img->SetColor(locked ? Hex(0xbdbdbd) : Hex(i % 3 == 0 ? 0xffa726 : i % 3 == 1 ? 0x29b6f6 : 0x9ccc65));
        if (locked) {
            Shape("Lock", cell->transform(), {50, 45}, {60, 60}, "sdf:lock", Hex(0x757575), ImageType::Simple);
        } else {
            Text* n = Label("Number", cell->transform(), {0, 0}, {160, 160}, std::to_string(i + 1), 60, Color::White());
            StretchText(n);
            n->SetMaterial(Outlined(3, Hex(0x000000, 0.3f)));
            // The number of lit stars is i % 4: none on level 1, all three on level 4, none again
            // on level 5. The row starts at x 28 and ends at 100 + 34 = 134, close to centred in
            // the 160-unit cell.
            for (int k = 0; k < 3; ++k)
                Shape("Star", cell->transform(), {28 + float(k) * 36, 118}, {34, 34}, "sdf:star",
                      k < (i % 4) ? Hex(0xffeb3b) : Hex(0xffffff, 0.5f), ImageType::Simple);
        }
    }
    auto* scroll = frame->gameObject()->AddComponent<ScrollRect>();
    scroll->SetViewport(viewport->rectTransform());
    scroll->SetContent(content->rectTransform());
    // Five columns need 5 * 160 + 4 * 22 + 28 = 916 units and fit into 928, so there is nothing to
    // scroll sideways.
    scroll->SetHorizontal(false);
    // The content can travel by its height less the viewport's, 548 units. It hangs from the top
    // with y pointing up, so a positive offset lifts it and brings lower rows into view: a pScroll
    // of 0.3 gives 164.4. The value is not clamped here.
    content->rectTransform()->SetAnchoredPosition({0, (916 - 368) * pScroll});
}

// Shows how group opacities combine down the tree. The three swatches have the same colour, so
// they differ only by their groups, and the alpha values in their texts are fixed strings to be
// kept in step.
void BuildFades(Transform* pRoot) {
    GameObject* outer = Box("FadeOuter", pRoot, {60, 1440}, {960, 120});
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.6f);
    Shape("Swatch1", outer->transform(), {0, 0}, {300, 120}, "sdf:roundrect?r=28", Hex(0xe91e63));
    Label("Swatch1Text", outer->transform(), {0, 0}, {300, 120}, "α 0.6", 40, Color::White());
    GameObject* inner = Box("FadeInner", outer->transform(), {330, 0}, {630, 120});
    // Multiplies with the outer group: 0.6 * 0.5 = 0.3, as the text says.
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Shape("Swatch2", inner->transform(), {0, 0}, {300, 120}, "sdf:roundrect?r=28", Hex(0xe91e63));
    Label("Swatch2Text", inner->transform(), {0, 0}, {300, 120}, "α 0.3", 40, Color::White());
    // Nested in the inner group, so its x is 330 + 330 = 660 from the outer box, which puts the
    // third swatch flush with the right edge at 960.
    GameObject* own = Box("FadeOwn", inner->transform(), {330, 0}, {300, 120});
    auto* ownGroup = own->AddComponent<CanvasGroup>();
    // Cuts off both groups above. Without it this swatch would be drawn at 0.3 like its neighbour.
    ownGroup->SetIgnoreParentGroups(true);
    Shape("Swatch3", own->transform(), {0, 0}, {300, 120}, "sdf:roundrect?r=28", Hex(0xe91e63));
    Label("Swatch3Text", own->transform(), {0, 0}, {300, 120}, "α 1 (own)", 40, Color::White());
}

// A card of text samples. Several pairs share a line, and the first pair even shares one rectangle
// with opposite alignments, so longer strings could run into each other.
void BuildTexts(Transform* pRoot) {
    Image* card = Shape("TextCard", pRoot, {60, 1590}, {960, 300}, "sdf:roundrect?r=30&shadow=12&sy=-6", Hex(0xffffff, 0.92f));
    Transform* c = card->transform();
    Color ink = Hex(0x37474f);
    Label("English", c, {30, 14}, {900, 40}, "Sort the balls by colour!", 34, ink, TextAnchor::MiddleLeft);
    Label("Russian", c, {30, 14}, {900, 40}, "Сортируй шары", 34, Hex(0x1565c0), TextAnchor::MiddleRight);
    Label("Chinese", c, {30, 58}, {900, 40}, "简体中文：把同色的球放进同一根管子", 32, ink, TextAnchor::MiddleCenter);
    // Chinese, Japanese and Korean share code points for many characters that are drawn
    // differently in each region, so the font is named here instead of being left to the default.
    Label("Traditional", c, {30, 100}, {440, 40}, "繁體中文：關卡完成", 32, ink, TextAnchor::MiddleLeft, "Noto Sans CJK TC");
    Label("Japanese", c, {490, 100}, {440, 40}, "日本語：ボールを並べよう", 32, ink, TextAnchor::MiddleRight,
          "Noto Sans CJK JP");
    Label("Korean", c, {30, 142}, {500, 40}, "한국어: 같은 색 공을 모으세요", 32, ink, TextAnchor::MiddleLeft,
          "Noto Sans CJK KR");
    // Mixes directions: the Arabic words run right to left while the digits of 12 keep their
    // left-to-right order.
    Label("Arabic", c, {530, 142}, {400, 40}, "العربية: رتّب الكرات 12", 32, ink, TextAnchor::MiddleRight);
    Text* wrapLatin = Label("WrapLatin", c, {30, 190}, {430, 100},
                            "Long English sentences wrap at spaces inside the box width.", 26, Hex(0x546e7a),
                            TextAnchor::UpperLeft);
    wrapLatin->SetWrap(true);
    // Chinese has no spaces to break at, so unlike the Latin sample this needs breaks between
    // characters, with punctuation kept off the start of a line.
    Text* wrapCjk = Label("WrapCjk", c, {500, 190}, {430, 100},
                          "中文句子可以在任意两个字之间换行，标点不会出现在行首。", 26, Hex(0x546e7a), TextAnchor::UpperRight);
    wrapCjk->SetWrap(true);
}

}  // namespace

void BuildDemoScene(float pScroll) {
    // Comes first so that the names are registered before the images below refer to them.
    RegisterTextures();
    GameObject* root = GameObject::CreateUI("Canvas");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    // All positions below are in these units. The sections are 960 wide with margins of 60, which
    // makes 1080, and the last one ends at y 1590 + 300 = 1890.
    scaler->SetReferenceResolution({1080, 1920});

    // Created before its siblings so that they are drawn over it.
    GameObject* sky = GameObject::CreateUI("Sky", root->transform());
    sky->rectTransform()->StretchFull();
    sky->AddComponent<RawImage>()->SetTexture("demo/sky");

    Image* title = Shape("TitleBar", root->transform(), {60, 40}, {960, 120},
                         "sdf:roundrect?r=60&shadow=12&sy=-8&grad=0.2&gloss=0.6&outline=6&oc=ffffff", Hex(0xff8a65));
    Text* titleText = Label("Title", title->transform(), {0, 0}, {960, 120}, "Ball Sort UI", 60, Color::White());
    titleText->SetMaterial(Outlined(4, Hex(0xbf360c), {0, -5}));

    Image* panel = Shape("Panel", root->transform(), {60, 190}, {960, 800},
                         "sdf:roundrect?r=44&shadow=16&sy=-10&outline=6&oc=ffffff", Hex(0xfff3e0));
    Label("PanelTitle", panel->transform(), {40, 20}, {880, 70}, "Buttons and icons", 40, Hex(0x5d4037),
          TextAnchor::MiddleLeft);
    BuildButtons(panel->transform());
    BuildFills(panel->transform());
    BuildScrollView(root->transform(), pScroll);
    BuildFades(root->transform());
    BuildTexts(root->transform());

    // A second canvas sorted above the first: a badge overlapping the title bar.
    GameObject* top = GameObject::CreateUI("Overlay");
    top->AddComponent<Canvas>()->SetSortingOrder(10);
    auto* topScaler = top->AddComponent<CanvasScaler>();
    topScaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    // Must equal the first canvas's reference size. Otherwise the two would scale differently and
    // the badge would drift away from the title bar's corner.
    topScaler->SetReferenceResolution({1080, 1920});
    Image* badge = Shape("Badge", top->transform(), {930, 20}, {110, 110},
                         "sdf:circle?shadow=8&sy=-6&outline=6&oc=ffffff&gloss=0.6", Hex(0xe53935), ImageType::Simple);
    Label("BadgeText", badge->transform(), {0, 0}, {110, 110}, "3", 56, Color::White());
}
