#pragma once

// Keys typed right after the command that opens a dialog belong to the dialog. Until the window
// manager has mapped it and handed it the keyboard, the X server still sends them to the window the
// command came from, which the dialog blocks, and Qt drops them there. From this call on such keys
// are kept back and go to the dialog's focused field once the dialog has the keyboard; keys typed
// into a blocked window later are dropped as before. Lives as long as the application object.
void deliverKeysToOpeningDialogs();
