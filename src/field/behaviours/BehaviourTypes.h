#pragma once

// Registers the special enemies' behaviours (BE_05 ... BE_7X, SpiderNet) by name for the data
// loader.
void RegisterBehaviourTypes();
