#pragma once
// The signals window "f_segf", one child window of the frame (shown again, never rebuilt).
void RegisterSignals();
