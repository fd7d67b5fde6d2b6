#pragma once

// Builds a canvas with one of each UI element: rounded panels and buttons, sliced and filled
// images, a raw image, a clipped scroll view with a grid, nested fading groups and text in
// several scripts with alignments and wrapping. pScroll (0..1) sets the scroll view's position.
void BuildDemoScene(float pScroll);
