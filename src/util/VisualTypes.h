#pragma once

// Registers the visual behaviours (self-hiding, blur backdrop, screen anchors, drifts, skeleton
// driver, scroll reset, ambient sounds) by name for the data loader.
void RegisterVisualTypes();
