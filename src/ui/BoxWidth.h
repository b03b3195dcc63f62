#pragma once
// A box is never narrower than its title: the window manager cuts a title
// that does not fit ("Manual Tar...t Selection"), and a box's title often says
// what it asks.

class QDialog;
class QString;

namespace kelda {

// The width a title bar needs for `title`: the title in a bold face of the
// application's font (as title bars draw it) and room for the frame's icon
// and buttons.
int TitleBarWidth(const QString& title);

// Makes the box at least that wide for its own title. It works through the
// box's layout, which message boxes size themselves from when they show.
void FitBoxToTitle(QDialog& box);

}  // namespace kelda
