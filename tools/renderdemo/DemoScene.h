#pragma once

namespace renderdemo {

// What the demo scene shows: which of the eight water looks, and a close camera for
// inspecting materials instead of the whole-board view.
struct DemoOptions {
    int water = 1;
    bool closeUp = false;
};

// Builds the scene: camera, ground slab, water, two rows of glass tubes with balls, a tube
// that keeps replaying its finish bounce and a looping particle burst with a child glitter.
void BuildDemoScene(const DemoOptions& pOptions);

}  // namespace renderdemo
