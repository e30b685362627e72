#pragma once

class QApplication;
class QWidget;

namespace platform {

// The look every window of the program shares, set once on the application:
// - the control that has the focus always shows the style's focus mark, also when the focus came
//   there by the program (Enter moving on, a check sending it back) or on showing a window; the
//   style alone shows it only after the Tab key was pressed in that window, so a clerk working with
//   Enter did not see where it would land;
// - every window is wide enough for its whole caption (see FitCaption), whenever it is shown or its
//   caption changes.
void InstallProgramLook(QApplication& application);

// The window made at least wide enough for its title bar to show the whole caption beside the
// title bar's buttons (title bars use a bold font), as far as the screen allows: a narrow window
// with a long caption otherwise shows it cut ("Ricerca nel registro di...", a message box "...").
void FitCaption(QWidget* window);

// The width FitCaption gives a window for its caption.
int CaptionWidth(const QWidget* window);

} // namespace platform
