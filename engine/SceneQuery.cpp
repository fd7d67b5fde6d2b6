/*
 * Both queries ignore their object, even a null one, and return no value.
 */
#include "engine/SceneQuery.h"

#include "engine/GameObject.h"

namespace engine {

std::optional<Vector2> SceneQuery::ScreenPoint(const GameObject*) { return std::nullopt; }
std::optional<std::string> SceneQuery::ShownText(const GameObject*) { return std::nullopt; }

}  // namespace engine
