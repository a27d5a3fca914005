#pragma once

// Registers the play field's component types and data asset types with the data loader.
void RegisterFieldTypes();
