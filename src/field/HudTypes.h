#pragma once

// Registers the HUD's and the skills' component types, and the data types of the state
// definitions and the combo grades, by name for the data loader.
void RegisterHudTypes();
