#pragma once
#include "src/app/CommandLine.h"
#include "src/app/Script.h"

// The engine demo: one scene written in data (assets/scenes/Demo.json) with a sprite, labels in
// Latin and Chinese with size and colour mark-up, a button counting its clicks, a toggle, a list of
// 30 rows, an input field, and a pop-up opened by a button and closed by Escape. It shows what the
// engine draws and drives without any game code.
int RunDemo(const CommandLine& cl, const Script& script);
