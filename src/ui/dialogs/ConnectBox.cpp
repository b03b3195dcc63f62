#include "ui/dialogs/ConnectBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Latin1.h"

namespace kelda {

ConnectBox::ConnectBox(QWidget* parent, const std::string& offered, const std::vector<std::string>& recent,
                       const std::vector<std::string>& worlds)
    : QDialog(parent) {
  setObjectName("ConnectBox");
  setWindowTitle("Connect");
  auto* layout = new QVBoxLayout(this);

  const QString field = worlds.empty() ? "Server (host:port)" : "Server (host:port) or world";
  auto* label = new QLabel("&" + field + ":", this);
  layout->addWidget(label);
  server = new QComboBox(this);
  server->setObjectName("server");
  server->setEditable(true);
  // The list is the recent servers as kept; what the player types is not
  // added to it here, only once it has connected.
  server->setInsertPolicy(QComboBox::NoInsert);
  server->setMinimumContentsLength(32);
  server->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The worlds first, by their names (kept as UTF-8), then the servers.
  for (const std::string& each : worlds) {
    server->addItem(QString::fromUtf8(each.data(), static_cast<qsizetype>(each.size())));
    server->setItemData(server->count() - 1, "World", Qt::ToolTipRole);
  }
  if (!worlds.empty() && !recent.empty()) server->insertSeparator(server->count());
  for (const std::string& each : recent) server->addItem(ToQt(each));
  server->setEditText(ToQt(offered));
  // The recent servers are offered in a list under the field as it is
  // typed, never written into it: an inline completion stands selected
  // after the cursor, and Enter would take it for what the player meant
  // (the offered server, or one that is the start of another's name).
  server->completer()->setCompletionMode(QCompleter::PopupCompletion);
  // Enter in that list would only close it; it connects as it does in the field.
  server->completer()->popup()->installEventFilter(this);
  server->lineEdit()->selectAll();
  server->setAccessibleName(field);
  label->setBuddy(server);
  layout->addWidget(server);

  hint = new QLabel(QString("For example mud.example.org:4000, [2001:db8::7]:4000,\n"
                            "or tls://mud.example.org:4000 for an encrypted connection.") +
                        (worlds.empty() ? QString() : QString("\nOr the name of a world of File > Worlds.")),
                    this);
  hint->setObjectName("hint");
  layout->addWidget(hint);

  auto* buttons = new QDialogButtonBox(this);
  connectButton = buttons->addButton("&Connect", QDialogButtonBox::AcceptRole);
  connectButton->setObjectName("connectButton");
  connectButton->setDefault(true);
  cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  cancelButton->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// As UTF-8, as a world's name is kept: a server's address is plain ASCII,
// the same in any coding.
std::string ConnectBox::Server() const { return server->currentText().toUtf8().toStdString(); }

bool ConnectBox::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* offers = server->completer()->popup();
  if (watched != offers || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
  // The server offered is taken only when the player went down to it.
  const QModelIndex chosen = offers->currentIndex();
  if (chosen.isValid() && offers->selectionModel()->isSelected(chosen)) {
    server->lineEdit()->setText(chosen.data().toString());
  }
  offers->hide();
  accept();
  return true;
}

}  // namespace kelda
