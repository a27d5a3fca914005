#pragma once
// What the JSON loaders' targets share: the game's types registered, and the shipped content
// loaded once where references into it make the input go deeper.
namespace fuzz {
void RegisterGameTypes();
void LoadShippedContent();
}  // namespace fuzz
