/*
 * Styles a window, places it in the main window's MDI area and later hands the focus back to the
 * terminal. Placing and handing back both go through the session's mdiForm1, which must be set,
 * while a null statform is allowed. A window needs its final size before ShowInWorkspace, which
 * measures it before showing it.
 */
#include "dialogs/DialogWindow.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "app/MDIForm1.h"
#include "app/Session.h"
#include "terminal/Statform.h"

namespace kelda {

QFont DialogFont() {
  QFont font("DejaVu Sans");
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

void UsePanelLook(QWidget* window, const Session& session) {
  window->setAutoFillBackground(true);
  QPalette grey = window->palette();
  grey.setColor(QPalette::Window, QColor(static_cast<QRgb>(session.state.panelGrey)));
  grey.setColor(QPalette::Button, QColor(static_cast<QRgb>(session.state.panelGrey)));
  window->setPalette(grey);
  window->setFont(DialogFont());
}

void ShowInWorkspace(Session& session, QMdiSubWindow* window, bool besideTerminal) {
  QMdiArea* area = session.mdiForm1->mdiArea;
  const QSize workspace = area->viewport()->size();
  QSize free = workspace - window->size();
  // A window larger than the workspace starts at 0, keeping its top left corner in view.
  QPoint place(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
  if (besideTerminal && session.statform != nullptr) {
    const QRect terminal = session.statform->SubWindow()->frameGeometry();
    // QRect::right() is the last column inside: 599 for a 600 wide terminal at 0.
    if (terminal.right() + 1 + window->width() <= workspace.width()) {
      place = QPoint(terminal.right() + 1, std::max(0, terminal.top()));
    }
  }
  window->move(place);
  window->show();
  area->setActiveSubWindow(window);
}

void BackToCommandLine(Session& session) {
  Statform* terminal = session.statform;
  if (terminal == nullptr) return;
  session.mdiForm1->mdiArea->setActiveSubWindow(terminal->SubWindow());
  terminal->sendtextbox->setFocus();
}

}  // namespace kelda
