/*
 * Turns a World into form fields and back. After the constructor has filled the fields they are
 * the only state: Edited builds a new World from them whenever one is needed. FollowLogin runs at
 * the end of construction and again when the login kind, the login command or Keep changes, to
 * enable what the choice uses. accept hands the edited world, the former name and the typed
 * password to SaveWorld; a problem leaves the editor open, otherwise it closes and the callback
 * hears the name.
 */
#include "ui/dialogs/WorldEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "flow/Worlds.h"
#include "platform/Desktop.h"
#include "platform/Wipe.h"
#include "session/Session.h"
#include "ui/BoxWidth.h"

namespace kelda {

namespace {

// A world's texts are the player's own, kept as UTF-8.
QString FromUtf8(const std::string& text) {
  // Passing the length keeps a text with a zero byte in it from being cut short there.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QLineEdit* Field(QWidget* parent, const char* name, const QString& accessible, const std::string& text) {
  auto* field = new QLineEdit(FromUtf8(text), parent);
  field->setObjectName(name);
  field->setAccessibleName(accessible);
  field->setMinimumWidth(320);
  return field;
}

}  // namespace

WorldEditor::WorldEditor(QWidget* parent, Session& session, const World& world, std::string was,
                         std::function<void(const std::string&)> saved)
    : QDialog(parent), session_(session), was_(std::move(was)),
      saved_(std::move(saved)) {
  setObjectName("WorldEditor");
  // Uses the member, because the parameter `was` has already been moved from.
  setWindowTitle(was_.empty() ? QString("Add a World") : "Edit the World " + FromUtf8(was_));
  auto* form = new QFormLayout;

  nameField = Field(this, "nameField", "Name", world.name);
  form->addRow("&Name:", nameField);
  addressField = Field(this, "addressField", "Address (host:port)", world.address);
  addressField->setPlaceholderText("mud.example.org:4000, or tls://mud.example.org:4000");
  form->addRow("&Address (host:port):", addressField);
  characterField = Field(this, "characterField", "Character", world.character);
  form->addRow("C&haracter:", characterField);

  loginBox = new QComboBox(this);
  loginBox->setObjectName("loginBox");
  loginBox->setAccessibleName("Login");
  // In the order of LoginKind.
  loginBox->addItem("None: you log in yourself");
  loginBox->addItem("At the game's prompts: the name, then the password");
  loginBox->addItem("A login command");
  // The index is the number of the LoginKind, and Edited casts it back, so moving or adding an
  // entry means changing the enum to match.
  loginBox->setCurrentIndex(static_cast<int>(world.login));
  form->addRow("&Login:", loginBox);
  loginCommandField = Field(this, "loginCommandField", "Login command", world.loginCommand);
  loginCommandField->setToolTip("%n stands for the character, %p for the password");
  form->addRow("Login co&mmand (%n, %p):", loginCommandField);

  keepBox = new QCheckBox("&Keep the password in the desktop's keyring", this);
  keepBox->setObjectName("keepBox");
  keepBox->setChecked(world.keepPassword);
  form->addRow(QString(), keepBox);
  // Starts empty even when a password is kept; the placeholder text is what tells the player so.
  passwordField = Field(this, "passwordField", "Password", {});
  passwordField->setEchoMode(QLineEdit::Password);
  if (world.keepPassword) passwordField->setPlaceholderText("kept in the keyring: type a new one to change it");
  form->addRow("&Password:", passwordField);
  passwordHint = new QLabel("Without Keep, the password is asked at each connect and kept nowhere.", this);
  passwordHint->setObjectName("passwordHint");
  passwordHint->setTextFormat(Qt::PlainText);
  form->addRow(QString(), passwordHint);

  afterLoginField = Field(this, "afterLoginField", "Commands after login", world.afterLogin);
  afterLoginField->setPlaceholderText("separated by ;");
  form->addRow("Commands &after login:", afterLoginField);

  auto* buttons = new QDialogButtonBox(this);
  saveButton = buttons->addButton("&Save", QDialogButtonBox::AcceptRole);
  saveButton->setObjectName("saveButton");
  saveButton->setDefault(true);
  cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  cancelButton->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &WorldEditor::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  // Connected only now that all fields exist: FollowLogin calls Edited, which reads them, and the
  // setCurrentIndex above would have led it to null pointers.
  connect(loginBox, &QComboBox::currentIndexChanged, this, [this] { FollowLogin(); });
  connect(keepBox, &QCheckBox::toggled, this, [this] { FollowLogin(); });
  connect(loginCommandField, &QLineEdit::textChanged, this, [this] { FollowLogin(); });
  // The password typed leaves the field however the editor closes.
  connect(this, &QDialog::finished, this, [this] { ForgetPassword(); });
  // Signals report changes only, so the state the editor opens with has to be set by this call.
  FollowLogin();
  FitBoxToTitle(*this);
}

WorldEditor::~WorldEditor() = default;

World WorldEditor::Edited() const {
  World world;
  world.name = ToUtf8(nameField->text());
  world.address = ToUtf8(addressField->text());
  world.character = ToUtf8(characterField->text());
  // currentIndex is -1 when nothing is selected, which is taken as 0, the first login kind.
  world.login = static_cast<LoginKind>(std::max(0, loginBox->currentIndex()));
  world.loginCommand = ToUtf8(loginCommandField->text());
  world.afterLogin = ToUtf8(afterLoginField->text());
  // Comes last because NeedsPassword is given the world with its login already filled in. If no
  // password is needed the box keeps its tick but the world says false, and the tick counts again
  // once the login needs one.
  world.keepPassword = keepBox->isChecked() && NeedsPassword(world);
  return world;
}

// Disabling a field does not empty it, so a login command survives a change to another login and
// back.
void WorldEditor::FollowLogin() {
  const World world = Edited();
  const bool needsPassword = NeedsPassword(world);
  loginCommandField->setEnabled(world.login == LoginKind::Command);
  keepBox->setEnabled(needsPassword);
  passwordField->setEnabled(needsPassword && keepBox->isChecked());
  // When a password is needed, one of two things holds: Keep is ticked and the field is open, or
  // it is clear and this hint shows.
  passwordHint->setVisible(needsPassword && !keepBox->isChecked());
}

void WorldEditor::ForgetPassword() { passwordField->clear(); }

// Overrides the slot of QDialog, so closing by Save depends on SaveWorld having raised no problem.
void WorldEditor::accept() {
  QByteArray typed = passwordField->text().toUtf8();
  SecretText password(std::string(typed.constData(), static_cast<std::size_t>(typed.size())));
  std::fill(typed.begin(), typed.end(), '\0');
  const World world = Edited();
  // A returned text is a problem. The branch leaves before ForgetPassword and QDialog::accept, so
  // everything typed, the password included, stays in the fields to be corrected.
  if (std::optional<std::string> problem = SaveWorld(session_, world, was_, password)) {
    // The program's boxes take single bytes.
    session_.desktop.MessageBox(FromUtf8(*problem).toLatin1().toStdString(), windowTitle().toLatin1().toStdString(),
                                MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  // The finished handler clears the field a second time, which changes nothing here but also
  // covers Cancel.
  ForgetPassword();
  QDialog::accept();
  // Called after the editor has closed, and only if set, since calling an empty std::function
  // throws.
  if (saved_) saved_(world.name);
}

}  // namespace kelda
