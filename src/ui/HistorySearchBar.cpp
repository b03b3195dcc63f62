/*
 * Shows a one-line search box and reports what the player does in it as signals, while the lookup
 * is done by whoever receives them. SetFound brings the outcome back to be shown. On the ways out
 * handled here, the bar hides itself first and then emits one of accepted, cancelled or left.
 */
#include "ui/HistorySearchBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace kelda {

HistorySearchBar::HistorySearchBar(QWidget* parent) : QFrame(parent) {
  setObjectName("HistorySearchBar");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(6);
  auto* label = new QLabel("Search history:", this);
  searchText = new QLineEdit(this);
  searchText->setObjectName("historySearchText");
  searchText->setPlaceholderText("type part of a command you sent");
  searchText->setMinimumWidth(200);
  label->setBuddy(searchText);
  status = new QLabel(this);
  status->setObjectName("historySearchStatus");
  auto* keys = new QLabel("Ctrl+R older · Enter send · Esc cancel", this);
  QPalette hint = keys->palette();
  hint.setColor(QPalette::WindowText, QColor(0x505050));
  keys->setPalette(hint);
  layout->addWidget(label);
  layout->addWidget(searchText, 1);
  layout->addWidget(status);
  layout->addWidget(keys);
  connect(searchText, &QLineEdit::textEdited, this, [this] { emit changed(); });
  searchText->installEventFilter(this);
  hide();
}

// Clearing the box from code does not fire textEdited, so opening emits no changed.
void HistorySearchBar::Open() {
  searchText->clear();
  status->clear();
  show();
  raise();
  searchText->setFocus();
}

// An empty box counts as found: with "xyz" unmatched the status reads "not found" on a pink field,
// and once the text is deleted a call with either value gives a blank status on white.
void HistorySearchBar::SetFound(bool found) {
  status->setText(found || searchText->text().isEmpty() ? QString() : QStringLiteral("not found"));
  QPalette colours = searchText->palette();
  colours.setColor(QPalette::Base, found || searchText->text().isEmpty() ? QColor(Qt::white) : QColor(0xFFD0D0));
  searchText->setPalette(colours);
}

bool HistorySearchBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != searchText) return QFrame::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // Enter and Escape belong to the search, not to the window's shortcuts.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_R && control) {
      emit older();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Hiding comes before the signal, so if the receiver moves the focus, the FocusOut branch
      // below finds the bar no longer visible and adds no left.
      hide();
      emit accepted();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      hide();
      emit cancelled();
      return true;
    }
    // These keys are consumed here, so Tab does not also move the focus along the window.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab) {
      hide();
      emit left();
      return true;
    }
  }
  // The event still goes on to the base class, so the text box handles its own loss of focus.
  if (event->type() == QEvent::FocusOut && isVisible()) {
    hide();
    emit left();
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace kelda
