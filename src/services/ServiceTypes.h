#pragma once

// Registers the component types of the outside services by name for the data loader.
void RegisterServiceTypes();
