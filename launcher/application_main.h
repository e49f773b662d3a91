#pragma once

// The platform's application loop: creates the application, its delegate and
// the main window from the interface resources, and runs until the last window closes.
int applicationMain(int argc, char** argv);
