#pragma once

// Registers the data asset types (GoodData, TaskData, LanguageData) and the components
// (LanguageLabel, GameControl) of persistence and progression with the data loader.
void RegisterProgressTypes();
