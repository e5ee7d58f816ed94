#pragma once
// Makes the alarm tests and their menu work known to the window registry; the tests raise their
// alarms in alarm windows.
void RegisterAlarms();
