/*
 * Loads the icon of each skin, 1 to 12 for balls and for containers, and judges the finished
 * picture by its pixels. Each sprite names its texture, which is loaded in a second step and
 * checked for size, coverage and a clear corner. Then the pictures of one type are compared
 * pairwise, so that no two skins look alike.
 */
#include "game/GameIcons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameUnlockPopItem.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/TextureData.h"
#include "engine/ui/Sprite.h"
#include "game/GameResources.h"
#include "support/EngineFixture.h"

namespace {

class GameIconsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Resources::Clear();
        RegisterGameResources();
        RegisterGameIcons();
    }
    void TearDown() override {
        engine::Resources::Clear();
        EngineFixture::TearDown();
    }
    // Share of pixels where two pictures differ by more than a faint shade in any channel.
    static double Difference(const engine::TextureData& pA, const engine::TextureData& pB) {
        // Both pictures must have the same size, as the index runs over pA alone. A pixel is four
        // channel bytes, and it counts once however many of its channels differ by more than 40.
        int differing = 0;
        for (size_t i = 0; i < pA.Pixels.size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
                if (std::abs(int(pA.Pixels[i + c]) - int(pB.Pixels[i + c])) > 40) {
                    ++differing;
                    break;
                }
        return double(differing) / double(pA.Pixels.size() / 4);
    }
};

}  // namespace

TEST_F(GameIconsTest, EverySkinHasItsOwnRecognisablePicture) {
    const size_t rootsBefore = engine::World::Get().Roots().size();
    for (const char* type : {GameData::BallType, GameData::ContainerType}) {
        std::vector<std::shared_ptr<engine::TextureData>> pictures;
        for (int i = 1; i <= 12; ++i) {
            std::string path = GameUnlockPopItem::IconPath(type, i);
            auto sprite = engine::Resources::Load<engine::Sprite>(path);
            ASSERT_NE(sprite, nullptr) << path;
            EXPECT_EQ(sprite->size(), engine::Vector2(128, 128)) << path;
            auto picture = engine::Resources::Load<engine::TextureData>(sprite->Texture);
            ASSERT_NE(picture, nullptr) << path;
            ASSERT_TRUE(picture->valid()) << path;
            ASSERT_EQ(picture->Width, 128) << path;
            ASSERT_EQ(picture->Height, 128) << path;
            int opaque = 0;
            // Starts at 3 and steps by 4 to read alpha alone. 128 * 128 / 20 is 819, so at least
            // 820 pixels must be more than half opaque.
            for (size_t p = 3; p < picture->Pixels.size(); p += 4) opaque += picture->Pixels[p] > 128;
            EXPECT_GT(opaque, 128 * 128 / 20) << path << " is nearly blank";
            EXPECT_EQ(picture->Pixels[3], 0) << path << " has a transparent background";
            pictures.push_back(picture);
        }
        // Twelve icons give 66 pairs per type. More than 4 percent of 16384 pixels must differ,
        // which is 656 or more.
        for (size_t a = 0; a < pictures.size(); ++a)
            for (size_t b = a + 1; b < pictures.size(); ++b)
                EXPECT_GT(Difference(*pictures[a], *pictures[b]), 0.04) << type << " icons " << a + 1 << " and " << b + 1;
    }
    EXPECT_EQ(engine::World::Get().Roots().size(), rootsBefore) << "models drawn for icons are gone again";
}
