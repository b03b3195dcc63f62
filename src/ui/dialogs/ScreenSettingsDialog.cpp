/*
 * Keeps a sample label and the live terminal in step with the same widgets: each list selection or
 * box click changes the sample's font, passes the change to the session's surface and redraws.
 * Load fills the widgets from the surface and then calls those handlers itself, with the lists'
 * signals blocked. Settings are written only in Command1Click, which rebuilds the font from the
 * widgets and leaves the line count for last, as only that can be refused. The pointer
 * windows_.screenSettings marks the open window: the command sets it, Forget and the destructor
 * clear it.
 */
#include "ui/dialogs/ScreenSettingsDialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "session/Session.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "settings/StoredText.h"
#include "terminal/SurfaceRuns.h"
#include "screen/SessionTerminal.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOptions.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/DialogWindow.h"
#include "ui/dialogs/SettingsTextValidator.h"

namespace kelda {

namespace {

// Quarter steps are exact in binary, so sizes such as 10.75 come out without drift. The span must
// stay a whole number of steps, or the cast in ListedFontSizes cuts it short and the largest size
// is not listed.
constexpr double kSmallestSize = 6.0;
constexpr double kLargestSize = 24.0;
constexpr double kSizeStep = 0.25;
constexpr const char* kSampleText = "This is a Sample of the font. - 1234567890!@#$%^&*()/\\`~|:>";

// The font attributes are stored as these words, while ANSIHandling is stored as 1 or 0.
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// The listed size nearest to the terminal's; an unlisted size (10.2, or one
// outside the list) keeps the terminal close to what the player had.
int NearestSizeRow(double size) {
  // For 10.2 this is 4.2 / 0.25 = 16.8, rounded to 17, the row of 10.25.
  double steps = std::round((size - kSmallestSize) / kSizeStep);
  int last = static_cast<int>(ListedFontSizes().size()) - 1;
  // The negated test also catches NaN, which fails every comparison, and sends it to row 0
  // together with the sizes below 6.125.
  if (!(steps > 0)) return 0;
  // The limit is applied before the cast, since a double too large for an int must not be
  // converted. A size of 40 gives step 136 and is held to row 72, which is 24.
  return static_cast<int>(std::min<double>(steps, last));
}

}  // namespace

// An attribute check box, the terminal's setting it follows and the sample
// label's.
struct ScreenSettingsDialog::Attribute {
  // These point to members, not to objects, so one table serves the dialog, the surface and the
  // sample; each use supplies the object, as in this->*attribute.box.
  QCheckBox* ScreenSettingsDialog::*box;
  bool SurfaceFont::*onTerminal;
  void (SurfaceRuns::*setOnTerminal)(bool);
  void (QFont::*setOnSample)(bool);
};

const std::vector<ScreenSettingsDialog::Attribute>& ScreenSettingsDialog::Attributes() {
  // Static because the click handlers connected in the constructor hold references to these
  // elements; a vector built anew on each call would leave them dangling. The order here is also
  // the order of the boxes in the frame.
  static const std::vector<Attribute> attributes = {
      {&ScreenSettingsDialog::boldBox, &SurfaceFont::bold, &SurfaceRuns::SetBold, &QFont::setBold},
      {&ScreenSettingsDialog::italicBox, &SurfaceFont::italic, &SurfaceRuns::SetItalic, &QFont::setItalic},
      {&ScreenSettingsDialog::underlineBox, &SurfaceFont::underline, &SurfaceRuns::SetUnderline, &QFont::setUnderline},
      {&ScreenSettingsDialog::strikethroughBox, &SurfaceFont::strikethru, &SurfaceRuns::SetStrikethru, &QFont::setStrikeOut},
  };
  return attributes;
}

std::vector<std::string> ListedFontNames(const QStringList& screenFonts) {
  std::vector<std::string> names;
  for (const QString& name : screenFonts) {
    if (!FitsTheSettings(name)) continue;
    std::string bytes = FromQt(name);
    // Trimming serves this test alone: the name is listed with its own spaces, because Load
    // compares it in full with the terminal's.
    if (TrimLeft(bytes).empty()) continue;
    names.push_back(std::move(bytes));
  }
  return names;
}

std::vector<double> ListedFontSizes() {
  std::vector<double> sizes;
  // 18 / 0.25 = 72 steps, which makes 73 sizes with both ends counted. Each size is worked out
  // from its step number, so row and size convert into each other, as NearestSizeRow relies on.
  const int steps = static_cast<int>((kLargestSize - kSmallestSize) / kSizeStep);
  for (int step = 0; step <= steps; ++step) sizes.push_back(kSmallestSize + step * kSizeStep);
  return sizes;
}

// Builds and connects the widgets only. The lists stay empty until Load is called, so a new dialog
// needs that call before it is shown.
ScreenSettingsDialog::ScreenSettingsDialog(Windows& windows) : DialogWindow(windows, "ScreenSettingsDialog") {
  QMdiArea* area = windows.mainWindow->mdiArea;
  fontList = new QListWidget(this);
  fontList->setObjectName("fontList");
  fontList->setMinimumWidth(230);
  // Alt+N: Alt+F belongs to the File menu.
  FontLabel = new QLabel("Fo&nt:", this);
  FontLabel->setObjectName("FontLabel");
  FontLabel->setBuddy(fontList);
  // A list takes no name from its label for screen readers: it is given one.
  fontList->setAccessibleName("Font");

  sizeList = new QListWidget(this);
  sizeList->setObjectName("sizeList");
  sizeList->setFixedWidth(72);
  SizeLabel = new QLabel("Si&ze:", this);
  SizeLabel->setObjectName("SizeLabel");
  SizeLabel->setBuddy(sizeList);
  sizeList->setAccessibleName("Size");

  AttributesFrame = new QGroupBox("Select Attributes", this);
  AttributesFrame->setObjectName("AttributesFrame");
  auto* attributes = new QVBoxLayout(AttributesFrame);
  boldBox = new QCheckBox("Bold", AttributesFrame);
  italicBox = new QCheckBox("Italic", AttributesFrame);
  underlineBox = new QCheckBox("Underline", AttributesFrame);
  strikethroughBox = new QCheckBox("Strikethru", AttributesFrame);
  // The boxes must exist before this loop, which reaches them through the table. It connects
  // clicked, not toggled, so setChecked in Load sets off nothing and Load itself decides which
  // actions run.
  for (const Attribute& attribute : Attributes()) {
    QCheckBox* box = this->*attribute.box;
    attributes->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this, &attribute] { AttributeClick(attribute); });
  }
  boldBox->setObjectName("boldBox");
  italicBox->setObjectName("italicBox");
  underlineBox->setObjectName("underlineBox");
  strikethroughBox->setObjectName("strikethroughBox");

  ansiBox = new QCheckBox("ANSI Support", this);
  ansiBox->setObjectName("ansiBox");

  LinesLabel = new QLabel("# of lines per screen", this);
  LinesLabel->setObjectName("LinesLabel");
  linesField = new QLineEdit(this);
  linesField->setObjectName("linesField");
  linesField->setFixedWidth(48);
  linesField->setMaxLength(kMaxStoredLength);
  linesField->setValidator(new SettingsTextValidator(linesField));
  LinesLabel->setBuddy(linesField);

  fontNameLabel = new QLabel(this);
  fontNameLabel->setObjectName("fontNameLabel");
  // Font names come from the system and are shown letter for letter, even where one looks like
  // markup.
  fontNameLabel->setTextFormat(Qt::PlainText);

  sampleLabel = new QLabel(kSampleText, this);
  sampleLabel->setObjectName("sampleLabel");
  sampleLabel->setTextFormat(Qt::PlainText);
  sampleLabel->setAlignment(Qt::AlignCenter);
  sampleLabel->setWordWrap(true);
  sampleLabel->setFrameShape(QFrame::StyledPanel);
  sampleLabel->setFrameShadow(QFrame::Sunken);
  // Room for the sample in the largest size, so the window never changes
  // size while the player tries sizes.
  sampleLabel->setFixedHeight(130);
  sampleLabel->setFont(DialogFont());

  okButton = new QPushButton("&Okay", this);
  okButton->setObjectName("okButton");
  // Escape is the close box: the font stays on the terminal, nothing is saved.
  UseKeys(okButton, nullptr);

  auto* linesRow = new QHBoxLayout;
  linesRow->addWidget(LinesLabel);
  linesRow->addWidget(linesField);
  linesRow->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(AttributesFrame);
  right->addSpacing(6);
  right->addWidget(ansiBox);
  right->addSpacing(6);
  right->addLayout(linesRow);
  right->addStretch(1);

  auto* grid = new QGridLayout;
  grid->addWidget(FontLabel, 0, 0);
  grid->addWidget(SizeLabel, 0, 1);
  grid->addWidget(fontList, 1, 0);
  grid->addWidget(sizeList, 1, 1);
  grid->addLayout(right, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowMinimumHeight(1, 190);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  layout->addLayout(grid);
  layout->addWidget(fontNameLabel);
  layout->addWidget(sampleLabel);
  layout->addLayout(buttons);

  setTabOrder(fontList, sizeList);
  setTabOrder(sizeList, boldBox);
  setTabOrder(boldBox, italicBox);
  setTabOrder(italicBox, underlineBox);
  setTabOrder(underlineBox, strikethroughBox);
  setTabOrder(strikethroughBox, ansiBox);
  setTabOrder(ansiBox, linesField);
  setTabOrder(linesField, okButton);

  // A selection made with the mouse or the keyboard applies at once; Load
  // runs the same actions itself for the entries it selects.
  connect(fontList, &QListWidget::currentRowChanged, this, [this] { FontboxClick(); });
  connect(sizeList, &QListWidget::currentRowChanged, this, [this] { sizefontClick(); });
  connect(okButton, &QPushButton::clicked, this, [this] { Command1Click(); });

  // Comes once the layout is filled and before the size is fixed, which needs both subWindow_ and
  // a hint that counts all the widgets. expandedTo takes the larger value in each direction: at
  // least 590 wide, and as high as the hint says.
  MakeSubWindow(area, "Select a Screen Font", true);
  // Narrow enough to stand beside the terminal on a 1280-pixel screen.
  subWindow_->setFixedSize(subWindow_->sizeHint().expandedTo(QSize(590, 0)));
}

// Clears the pointer only if it still names this dialog, so a newer one registered in the meantime
// stays known.
ScreenSettingsDialog::~ScreenSettingsDialog() {
  if (windows_.screenSettings == this) windows_.screenSettings = nullptr;
}

void ScreenSettingsDialog::Load(const QStringList& screenFonts) {
  const SharedState& state = session_.state;
  // A copy, taken before anything below changes the surface: the handlers called here set its font
  // while the old name, size and attributes are still being read.
  const SurfaceFont terminal = session_.surface->Font();

  if (LinesFollowWindow()) {
    // The count is the window's, not a setting: the field shows what it is now.
    LinesLabel->setText("# of lines per screen:\nfollows the window");
    // For show only: while the lines follow the window, Command1Click returns before it reads this
    // field.
    linesField->setText(QString::number(windows_.TerminalFits().rows));
    linesField->setEnabled(false);
    linesField->setToolTip("The terminal shows as many lines as its window holds ([Display] FollowWindow=1)");
  } else {
    linesField->setText(ToQt(Decimal(state.display.linesPerScreen)));
  }

  // A ticked box runs its action and so gives the terminal that attribute
  // again; a clear box leaves the terminal as it is. The sample shows every
  // attribute as the terminal has it, not the window's own bold face.
  QFont sample = sampleLabel->font();
  // Sets every attribute on the sample, on or off, because the loop after it skips those that are
  // off.
  for (const Attribute& attribute : Attributes()) (sample.*attribute.setOnSample)(terminal.*attribute.onTerminal);
  sampleLabel->setFont(sample);
  for (const Attribute& attribute : Attributes()) {
    if (!(terminal.*attribute.onTerminal)) continue;
    (this->*attribute.box)->setChecked(true);
    // setChecked does not emit clicked, so the action has to be called by hand.
    AttributeClick(attribute);
  }

  ansiBox->setChecked(state.display.ansiHandling != 0);

  // Both lists stay silent until Load returns. Otherwise clearing, filling and selecting could run
  // the actions for passing rows, and the direct calls below would run them once more.
  QSignalBlocker quietSizes(sizeList);
  QSignalBlocker quietFonts(fontList);
  sizeList->clear();
  for (double size : ListedFontSizes()) {
    // Given the list as its parent, the item is appended to it and owned by it. The number itself
    // goes into UserRole, so the handlers read the exact size and need not parse the text.
    auto* item = new QListWidgetItem(ToQt(ShortestDecimal(size)), sizeList);
    item->setData(Qt::UserRole, size);
  }
  fontList->clear();
  // Row 0 stands if the terminal's font is not among the listed names; the terminal then changes
  // to the first font of the list.
  int fontRow = 0;
  for (const std::string& name : ListedFontNames(screenFonts)) {
    // count() is the row this name is about to take, so the test must come before addItem. If a
    // name occurs twice, the later row wins.
    if (name == terminal.name) fontRow = fontList->count();
    fontList->addItem(ToQt(name));
  }

  // The font first, then the size, each applied as the player's own choice.
  if (fontList->count() > 0) {
    fontList->setCurrentRow(fontRow);
    fontList->scrollToItem(fontList->currentItem(), QAbstractItemView::PositionAtCenter);
    FontboxClick();
  }
  // No check for an empty list is needed here, as the sizes are fixed. The terminal takes the
  // listed size, so opening the window with 10.2 moves it to 10.25.
  sizeList->setCurrentRow(NearestSizeRow(terminal.size));
  sizeList->scrollToItem(sizeList->currentItem(), QAbstractItemView::PositionAtCenter);
  sizefontClick();
}

void ScreenSettingsDialog::FontboxClick() {
  QListWidgetItem* chosen = fontList->currentItem();
  // Without a current row, as after the list is cleared, sample and terminal keep the font they
  // have.
  if (chosen == nullptr) return;
  // The font is copied, changed in one property and set back, so the size and attributes chosen
  // earlier stay on the sample. The other two handlers work the same way.
  QFont sample = sampleLabel->font();
  sample.setFamily(chosen->text());
  sampleLabel->setFont(sample);
  // Reads the sample label, so it has to follow setFont. During Load it still shows the previous
  // size until sizefontClick writes it again.
  ShowNameofFont();
  session_.surface->SetFontName(FromQt(sample.family()));
  RedrawTerminal();
}

void ScreenSettingsDialog::sizefontClick() {
  QListWidgetItem* chosen = sizeList->currentItem();
  if (chosen == nullptr) return;
  double size = chosen->data(Qt::UserRole).toDouble();
  QFont sample = sampleLabel->font();
  sample.setPointSizeF(size);
  sampleLabel->setFont(sample);
  session_.surface->SetFontSize(size);
  ShowNameofFont();
  RedrawTerminal();
}

// Reads the state from the box and takes no argument for it, so Load can tick a box and then run
// exactly what a click would.
void ScreenSettingsDialog::AttributeClick(const Attribute& attribute) {
  bool on = (this->*attribute.box)->isChecked();
  QFont sample = sampleLabel->font();
  (sample.*attribute.setOnSample)(on);
  sampleLabel->setFont(sample);
  SurfaceRuns& terminal = *session_.surface;
  (terminal.*attribute.setOnTerminal)(on);
  RedrawTerminal();
}

void ScreenSettingsDialog::ShowNameofFont() {
  const QFont sample = sampleLabel->font();
  fontNameLabel->setText(sample.family() + "," + ToQt(ShortestDecimal(sample.pointSizeF())));
}

// Starts from the terminal's present font, so a list with nothing selected leaves that part
// unchanged instead of giving an empty name or a size of zero.
SurfaceFont ScreenSettingsDialog::ChosenFont() const {
  SurfaceFont font = session_.surface->Font();
  if (QListWidgetItem* name = fontList->currentItem()) font.name = FromQt(name->text());
  if (QListWidgetItem* size = sizeList->currentItem()) font.size = size->data(Qt::UserRole).toDouble();
  for (const Attribute& attribute : Attributes()) font.*attribute.onTerminal = (this->*attribute.box)->isChecked();
  return font;
}

bool ScreenSettingsDialog::LinesFollowWindow() const { return session_.terminal->options.followWindow; }

void ScreenSettingsDialog::RedrawTerminal() {
  // The qualifier is needed: inside the class the bare name finds this member, which takes no
  // argument.
  kelda::RedrawTerminal(session_);
}

// Stores and applies the font and ANSI support first, then checks the line count. A refused count
// therefore leaves the rest saved and the window open for another try.
void ScreenSettingsDialog::Command1Click() {
  SharedState& state = session_.state;
  // What the window shows chosen is saved: colour sequences in the game's
  // text may have changed the terminal's attributes since.
  const SurfaceFont font = ChosenFont();
  WriteSetting(session_.settings, key::kFontName, StoredForm(font.name));
  WriteSetting(session_.settings, key::kFontSize, ShortestDecimal(font.size));
  WriteSetting(session_.settings, key::kFontItalic, TrueFalse(font.italic));
  WriteSetting(session_.settings, key::kFontBold, TrueFalse(font.bold));
  WriteSetting(session_.settings, key::kFontUnderline, TrueFalse(font.underline));
  WriteSetting(session_.settings, key::kFontStrikethru, TrueFalse(font.strikethru));

  // Load ticks the box for any value but zero; saving brings that down to 1 or 0. The state is
  // updated before TerminalLookChanged receives the session.
  state.display.ansiHandling = ansiBox->isChecked() ? 1 : 0;
  WriteSetting(session_.settings, key::kANSIHandling, Decimal(state.display.ansiHandling));
  TerminalLookChanged(session_);

  SurfaceRuns& terminal = *session_.surface;
  // Sets the whole font without a redraw in between; each of the three ways out below redraws
  // once.
  terminal.SetFontName(font.name);
  terminal.SetFontSize(font.size);
  for (const Attribute& attribute : Attributes()) (terminal.*attribute.setOnTerminal)(font.*attribute.onTerminal);

  if (LinesFollowWindow()) {
    // LinesPerScreen stays as it is, for a window that no longer follows.
    RedrawTerminal();
    subWindow_->close();
    return;
  }
  const std::string typed = FromQt(linesField->text());
  const double lines = LeadingNumber(typed);
  // Tested as a double, before the cast to 16 bits, because converting a value outside that type's
  // range is undefined. A refused count reaches neither the terminal nor the settings.
  if (!FitsLinesPerScreen(lines)) {
    RedrawTerminal();
    session_.desktop.MessageBox("Lines per screen must be between 10 and 40", state.appTitle,
                                MessageButtons::Ok, MessageIcon::None);
    // Replaces the refused text in the field only; it is not stored unless Okay is pressed again.
    linesField->setText(kDesignedLinesPerScreenText);
    linesField->setFocus();
    return;
  }
  // The terminal takes a whole number, while the setting written next keeps the text as typed,
  // trimmed, so the two can differ in form.
  SetLinesPerScreen(session_, static_cast<std::int16_t>(RoundHalfEven(lines)));
  WriteSetting(session_.settings, key::kLinesPerScreen, Trim(typed));
  RedrawTerminal();
  subWindow_->close();
}

// Makes the same check as the destructor, so the two can run in either order and the second
// changes nothing.
void ScreenSettingsDialog::Forget() {
  if (windows_.screenSettings == this) windows_.screenSettings = nullptr;
}

void ChangeScreenSettingsCommand(Windows& windows) {
  if (windows.screenSettings != nullptr) {
    windows.mainWindow->mdiArea->setActiveSubWindow(windows.screenSettings->SubWindow());
    return;
  }
  // Setting the pointer is what sends a second call into the branch above instead of creating
  // another dialog.
  windows.screenSettings = new ScreenSettingsDialog(windows);
  QStringList screenFonts;
  for (const QString& family : QFontDatabase::families()) {
    // Private families are those the system keeps for its own interface; Qt advises against
    // offering them for choice.
    if (!QFontDatabase::isPrivateFamily(family)) screenFonts << family;
  }
  // The lists are filled and the terminal's font selected before the window is put into the
  // workspace.
  windows.screenSettings->Load(screenFonts);
  ShowInWorkspace(windows, windows.screenSettings->SubWindow(), true);
  windows.screenSettings->fontList->setFocus();
}

}  // namespace kelda
