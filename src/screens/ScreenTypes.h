#pragma once

// Registers the component types of the screens and overlays by name for the data loader.
void RegisterScreenTypes();
