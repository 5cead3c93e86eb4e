#pragma once
// The colours of the user interface: light, dark, or the system's own in high-contrast mode.
#include "platform/Win.h"

namespace eapack {

struct TPalette {
  bool Dark = false;
  COLORREF Window; // panels, headers, lists and documents
  COLORREF Face;   // the pages and the button bar
  COLORREF Text;
  COLORREF GreyText;
  COLORREF Button;     // push buttons' face (dark only; light ones are the system's)
  COLORREF ButtonEdge; // their border
  COLORREF Link;       // the links of the welcome text
};

// True when Windows' apps use the dark theme (AppsUseLightTheme is 0).
bool SystemAppsAreDark();
// True in high-contrast mode, where the system's colours win over any theme.
bool HighContrast();

// Chooses the palette once, before the windows are made: dark when asked, unless in high contrast.
void ChooseTheme(bool dark);
const TPalette &Palette();
// A solid brush of the colour, kept for the life of the program (a few colours only).
HBRUSH PaletteBrush(COLORREF colour);

// Dark title bar and controls where Windows offers them; nothing in the light theme.
void ApplyThemeToFrame(HWND window);
// Classic drawing for check boxes and radio buttons, whose themed text would stay black.
void ApplyThemeToToggle(HWND button);
// The dark variant of Windows' own theme for push buttons and scroll bars, where Windows has one.
void ApplyThemeToControl(HWND control);

} // namespace eapack
