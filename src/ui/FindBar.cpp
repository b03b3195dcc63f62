/*
 * Builds the search row and turns its buttons, typing and keys into the signals find, changed and
 * closed; the searching is left to whoever connects to them. Open shows the bar and Close hides
 * it, empties the status and reports the closing. Keys are handled by an event filter on the text
 * box, the one control here that takes the focus.
 */
#include "ui/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelda {

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
  setObjectName("FindBar");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);

  findText = new QLineEdit(this);
  findText->setObjectName("findText");
  findText->setAccessibleName("Find");
  findText->setPlaceholderText("Find in the scrollback");
  findText->setMinimumWidth(180);
  findPrevious = new QPushButton("Previous", this);
  findPrevious->setObjectName("findPrevious");
  findPrevious->setToolTip("The match before this one, further back (Enter)");
  findNext = new QPushButton("Next", this);
  findNext->setObjectName("findNext");
  findNext->setToolTip("The match after this one, towards the newest line (Shift+Enter)");
  matchCase = new QCheckBox("Match case", this);
  matchCase->setObjectName("matchCase");
  status = new QLabel(this);
  status->setObjectName("findStatus");
  status->setMinimumWidth(70);
  closeButton = new QPushButton("x", this);
  closeButton->setObjectName("findClose");
  closeButton->setAccessibleName("Close the find bar");
  closeButton->setToolTip("Close the find bar (Escape)");
  closeButton->setFixedWidth(closeButton->sizeHint().height());
  // A click must not take the focus from the text box, or Enter and Escape would no longer pass
  // through the filter.
  for (QPushButton* button : {findPrevious, findNext, closeButton}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
  }
  matchCase->setFocusPolicy(Qt::NoFocus);

  layout->addWidget(findText, 1);
  layout->addWidget(findPrevious);
  layout->addWidget(findNext);
  layout->addWidget(matchCase);
  layout->addWidget(status);
  layout->addWidget(closeButton);

  connect(findPrevious, &QPushButton::clicked, this, [this] { emit find(true); });
  connect(findNext, &QPushButton::clicked, this, [this] { emit find(false); });
  // textEdited fires for the player's typing but not for setText, so filling the box from code
  // starts no search.
  connect(findText, &QLineEdit::textEdited, this, [this] { emit changed(); });
  connect(matchCase, &QCheckBox::toggled, this, [this] { emit changed(); });
  connect(closeButton, &QPushButton::clicked, this, &FindBar::Close);
  findText->installEventFilter(this);
  hide();
}

void FindBar::Open() {
  show();
  raise();
  findText->setFocus();
  findText->selectAll();
}

void FindBar::Close() {
  // isHidden asks for the bar's own flag, so the bar can still be closed while its window is not
  // showing. A second Close emits nothing.
  if (isHidden()) return;
  hide();
  SetStatus({});
  emit closed();
}

std::string FindBar::Text() const {
  QByteArray text = findText->text().toUtf8();
  return std::string(text.constData(), static_cast<std::size_t>(text.size()));
}

bool FindBar::MatchCase() const { return matchCase->isChecked(); }

void FindBar::SetStatus(const QString& text) { status->setText(text); }

// Qt offers a key as ShortcutOverride before it sends the KeyPress. Accepting the first keeps
// window shortcuts from taking the key; acting only on the second keeps one press from searching
// twice.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == findText && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter || key->key() == Qt::Key_Escape) {
      // Enter and Escape belong to the bar, not to the window's default button.
      event->accept();
      if (event->type() == QEvent::KeyPress) {
        if (enter) {
          // Plain Enter gives find(true), towards older lines; with Shift it gives find(false).
          emit find(!(key->modifiers() & Qt::ShiftModifier));
        } else {
          Close();
        }
      }
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace kelda
