#pragma once

// The sound manager's layers: background music, the main layer of effects, and both.
enum class SoundLayer { Music = 0, Main = 1, All = 2 };
