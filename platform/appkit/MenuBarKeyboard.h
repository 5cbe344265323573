#pragma once

class QMenuBar;

// A menu opened from the bar with the mouse and closed with Esc gives the keyboard back to where it
// was, as a click beside the menu does: Qt would keep it in the bar, where the next Space opens the
// menu again and letters pick its items. A menu opened from the keyboard (Alt, F10, a mnemonic) goes
// back to the bar on Esc, as on every desktop.
void releaseKeyboardAfterMouseMenus(QMenuBar& bar);
