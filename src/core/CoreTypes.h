#pragma once

// Registers the components of the game core (PlayControl, InstanceManager) with the data loader.
void RegisterCoreTypes();
