#pragma once

// Registers the HUD's and the skills' component types, and the state definitions' data type, by
// name for the data loader.
void RegisterHudTypes();
