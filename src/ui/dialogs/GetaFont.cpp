/*
 * Lets the player try fonts, sizes and attributes directly on the terminal, and saves them with
 * the ANSI choice and the line count on Okay. Load fills the lists from the terminal's present
 * font and runs the same click actions the player's choices run; each action changes the sample
 * label and the session's surface, then redraws. The settings are written in Command1Click alone,
 * from what the lists and boxes show. The command creates the window, registers it in
 * windows.getaFont and must call Load before showing it.
 */
#include "ui/dialogs/GetaFont.h"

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
#include "ui/MDIForm1.h"
#include "ui/Windows.h"
#include "ui/dialogs/DialogWindow.h"
#include "ui/dialogs/SettingsTextValidator.h"

namespace kelda {

namespace {

constexpr double kSmallestSize = 6.0;
constexpr double kLargestSize = 24.0;
// A quarter is exact in binary, so the sizes built from it carry no rounding error.
constexpr double kSizeStep = 0.25;
constexpr const char* kSampleText = "This is a Sample of the font. - 1234567890!@#$%^&*()/\\`~|:>";

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// The listed size nearest to the terminal's; an unlisted size (10.2, or one
// outside the list) keeps the terminal close to what the player had.
int NearestSizeRow(double size) {
  // Turns the size into a row number: 10.2 gives 16.8 steps, so row 17, which is 10.25.
  double steps = std::round((size - kSmallestSize) / kSizeStep);
  int last = static_cast<int>(ListedFontSizes().size()) - 1;
  // Written as a negation so that a size that is not a number also ends in row 0, as does one
  // below the list, such as 5.
  if (!(steps > 0)) return 0;
  // The cap is applied while the value is still a double, so a huge size cannot overflow the
  // conversion to int. A size of 30 gives 96 steps and is capped to row 72, which is 24.
  return static_cast<int>(std::min<double>(steps, last));
}

}  // namespace

// An attribute check box, the terminal's setting it follows and the sample
// label's.
struct GetaFont::Attribute {
  // Pointers to members let one loop or one handler serve all four attributes; a new attribute
  // needs a row in Attributes and a box made before the constructor's loop.
  QCheckBox* GetaFont::*box;
  bool SurfaceFont::*onTerminal;
  void (SurfaceRuns::*setOnTerminal)(bool);
  void (QFont::*setOnSample)(bool);
};

const std::vector<GetaFont::Attribute>& GetaFont::Attributes() {
  // Static because the click handlers keep references to these entries for as long as the window
  // lives; a vector built per call would leave them dangling.
  static const std::vector<Attribute> attributes = {
      {&GetaFont::MakeBold, &SurfaceFont::bold, &SurfaceRuns::SetBold, &QFont::setBold},
      {&GetaFont::MakeItalic, &SurfaceFont::italic, &SurfaceRuns::SetItalic, &QFont::setItalic},
      {&GetaFont::MakeUnder, &SurfaceFont::underline, &SurfaceRuns::SetUnderline, &QFont::setUnderline},
      {&GetaFont::makeStrike, &SurfaceFont::strikethru, &SurfaceRuns::SetStrikethru, &QFont::setStrikeOut},
  };
  return attributes;
}

std::vector<std::string> ListedFontNames(const QStringList& screenFonts) {
  std::vector<std::string> names;
  for (const QString& name : screenFonts) {
    // A name the settings cannot hold is left out, since Okay has to write the chosen one there.
    if (!FitsTheSettings(name)) continue;
    std::string bytes = FromQt(name);
    // Leaves out names that are empty or blank; the other names keep the order they came in.
    if (TrimLeft(bytes).empty()) continue;
    names.push_back(std::move(bytes));
  }
  return names;
}

std::vector<double> ListedFontSizes() {
  std::vector<double> sizes;
  // 18 points in steps of 0.25 make 72 steps. The loop includes both ends, so the list has 73
  // sizes, with 6 in row 0 and 24 in row 72.
  const int steps = static_cast<int>((kLargestSize - kSmallestSize) / kSizeStep);
  for (int step = 0; step <= steps; ++step) sizes.push_back(kSmallestSize + step * kSizeStep);
  return sizes;
}

GetaFont::GetaFont(Windows& windows) : DialogWindow(windows, "GetaFont") {
  QMdiArea* area = windows.mdiForm1->mdiArea;
  Fontbox = new QListWidget(this);
  Fontbox->setObjectName("Fontbox");
  Fontbox->setMinimumWidth(230);
  // Alt+N: Alt+F belongs to the File menu.
  FontLabel = new QLabel("Fo&nt:", this);
  FontLabel->setObjectName("FontLabel");
  FontLabel->setBuddy(Fontbox);
  // A list takes no name from its label for screen readers: it is given one.
  Fontbox->setAccessibleName("Font");

  sizefont = new QListWidget(this);
  sizefont->setObjectName("sizefont");
  sizefont->setFixedWidth(72);
  SizeLabel = new QLabel("Si&ze:", this);
  SizeLabel->setObjectName("SizeLabel");
  SizeLabel->setBuddy(sizefont);
  sizefont->setAccessibleName("Size");

  AttributesFrame = new QGroupBox("Select Attributes", this);
  AttributesFrame->setObjectName("AttributesFrame");
  auto* attributes = new QVBoxLayout(AttributesFrame);
  MakeBold = new QCheckBox("Bold", AttributesFrame);
  MakeItalic = new QCheckBox("Italic", AttributesFrame);
  MakeUnder = new QCheckBox("Underline", AttributesFrame);
  makeStrike = new QCheckBox("Strikethru", AttributesFrame);
  // The four boxes must exist by now, because the loop reaches them through the member pointers.
  for (const Attribute& attribute : Attributes()) {
    QCheckBox* box = this->*attribute.box;
    attributes->addWidget(box);
    // The signal is clicked, not toggled, so setChecked in Load does not set it off and Load calls
    // AttributeClick itself.
    connect(box, &QCheckBox::clicked, this, [this, &attribute] { AttributeClick(attribute); });
  }
  MakeBold->setObjectName("MakeBold");
  MakeItalic->setObjectName("MakeItalic");
  MakeUnder->setObjectName("MakeUnder");
  makeStrike->setObjectName("makeStrike");

  // Not connected to an action: unlike the font choices, the tick takes effect when Okay reads it.
  ANSIOK = new QCheckBox("ANSI Support", this);
  ANSIOK->setObjectName("ANSIOK");

  LinesLabel = new QLabel("# of lines per screen", this);
  LinesLabel->setObjectName("LinesLabel");
  Screenlines = new QLineEdit(this);
  Screenlines->setObjectName("Screenlines");
  Screenlines->setFixedWidth(48);
  Screenlines->setMaxLength(kMaxStoredLength);
  Screenlines->setValidator(new SettingsTextValidator(Screenlines));
  LinesLabel->setBuddy(Screenlines);

  NameofFont = new QLabel(this);
  NameofFont->setObjectName("NameofFont");
  // Font names come from the system, so they are shown as they stand and not read as rich text.
  NameofFont->setTextFormat(Qt::PlainText);

  SampleFont = new QLabel(kSampleText, this);
  SampleFont->setObjectName("SampleFont");
  SampleFont->setTextFormat(Qt::PlainText);
  SampleFont->setAlignment(Qt::AlignCenter);
  SampleFont->setWordWrap(true);
  SampleFont->setFrameShape(QFrame::StyledPanel);
  SampleFont->setFrameShadow(QFrame::Sunken);
  // Room for the sample in the largest size, so the window never changes
  // size while the player tries sizes.
  SampleFont->setFixedHeight(130);
  SampleFont->setFont(DialogFont());

  Command1 = new QPushButton("&Okay", this);
  Command1->setObjectName("Command1");
  // Escape is the close box: the font stays on the terminal, nothing is saved.
  UseKeys(Command1, nullptr);

  auto* linesRow = new QHBoxLayout;
  linesRow->addWidget(LinesLabel);
  linesRow->addWidget(Screenlines);
  linesRow->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(AttributesFrame);
  right->addSpacing(6);
  right->addWidget(ANSIOK);
  right->addSpacing(6);
  right->addLayout(linesRow);
  right->addStretch(1);

  auto* grid = new QGridLayout;
  grid->addWidget(FontLabel, 0, 0);
  grid->addWidget(SizeLabel, 0, 1);
  grid->addWidget(Fontbox, 1, 0);
  grid->addWidget(sizefont, 1, 1);
  grid->addLayout(right, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowMinimumHeight(1, 190);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  layout->addLayout(grid);
  layout->addWidget(NameofFont);
  layout->addWidget(SampleFont);
  layout->addLayout(buttons);

  setTabOrder(Fontbox, sizefont);
  setTabOrder(sizefont, MakeBold);
  setTabOrder(MakeBold, MakeItalic);
  setTabOrder(MakeItalic, MakeUnder);
  setTabOrder(MakeUnder, makeStrike);
  setTabOrder(makeStrike, ANSIOK);
  setTabOrder(ANSIOK, Screenlines);
  setTabOrder(Screenlines, Command1);

  // A selection made with the mouse or the keyboard applies at once; Load
  // runs the same actions itself for the entries it selects.
  connect(Fontbox, &QListWidget::currentRowChanged, this, [this] { FontboxClick(); });
  connect(sizefont, &QListWidget::currentRowChanged, this, [this] { sizefontClick(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1Click(); });

  MakeSubWindow(area, "Select a Screen Font", true);
  // Narrow enough to stand beside the terminal on a 1280-pixel screen.
  subWindow_->setFixedSize(subWindow_->sizeHint().expandedTo(QSize(590, 0)));
}

GetaFont::~GetaFont() {
  // Clears the pointer just when it still means this window, so a newer one stays registered.
  if (windows_.getaFont == this) windows_.getaFont = nullptr;
}

void GetaFont::Load(const QStringList& screenFonts) {
  const SharedState& state = session_.state;
  // A copy taken before the actions below change the surface; the size row is still chosen from it
  // after the font has been applied.
  const SurfaceFont terminal = session_.surface->Font();

  if (LinesFollowWindow()) {
    // The count is the window's, not a setting: the field shows what it is now.
    LinesLabel->setText("# of lines per screen:\nfollows the window");
    // Read once here, so the number does not change if the terminal is resized while this window
    // is open.
    Screenlines->setText(QString::number(windows_.TerminalFits().rows));
    Screenlines->setEnabled(false);
    Screenlines->setToolTip("The terminal shows as many lines as its window holds ([Display] FollowWindow=1)");
  } else {
    Screenlines->setText(ToQt(Decimal(state.display.linesPerScreen)));
  }

  // A ticked box runs its action and so gives the terminal that attribute
  // again; a clear box leaves the terminal as it is. The sample shows every
  // attribute as the terminal has it, not the window's own bold face.
  QFont sample = SampleFont->font();
  for (const Attribute& attribute : Attributes()) (sample.*attribute.setOnSample)(terminal.*attribute.onTerminal);
  SampleFont->setFont(sample);
  for (const Attribute& attribute : Attributes()) {
    if (!(terminal.*attribute.onTerminal)) continue;
    (this->*attribute.box)->setChecked(true);
    AttributeClick(attribute);
  }

  // Any value but 0 shows as ticked, and Okay then stores it as 1.
  ANSIOK->setChecked(state.display.ansiHandling != 0);

  // Both lists stay silent until Load returns. Otherwise clearing them and setting their rows
  // would run the click actions as well, in addition to the direct calls below.
  QSignalBlocker quietSizes(sizefont);
  QSignalBlocker quietFonts(Fontbox);
  sizefont->clear();
  for (double size : ListedFontSizes()) {
    auto* item = new QListWidgetItem(ToQt(ShortestDecimal(size)), sizefont);
    // The number itself travels with the entry, so the handlers need not parse the text shown.
    item->setData(Qt::UserRole, size);
  }
  Fontbox->clear();
  // A terminal font that is not listed falls back to the first entry, which is then applied to the
  // terminal.
  int fontRow = 0;
  for (const std::string& name : ListedFontNames(screenFonts)) {
    // The count before the name is added is the row it is about to get.
    if (name == terminal.name) fontRow = Fontbox->count();
    Fontbox->addItem(ToQt(name));
  }

  // The font first, then the size, each applied as the player's own choice.
  if (Fontbox->count() > 0) {
    Fontbox->setCurrentRow(fontRow);
    Fontbox->scrollToItem(Fontbox->currentItem(), QAbstractItemView::PositionAtCenter);
    // Skipped with an empty font list, which leaves the terminal's font name as it was.
    FontboxClick();
  }
  // Needs no check for an empty list, since the sizes are computed and not taken from the system.
  sizefont->setCurrentRow(NearestSizeRow(terminal.size));
  sizefont->scrollToItem(sizefont->currentItem(), QAbstractItemView::PositionAtCenter);
  // Opening the window can therefore change the terminal slightly: a size of 10.2 becomes 10.25 at
  // once, though nothing is saved yet.
  sizefontClick();
}

void GetaFont::FontboxClick() {
  QListWidgetItem* chosen = Fontbox->currentItem();
  // Without a current entry there is nothing to apply, and both the sample and the terminal keep
  // their font.
  if (chosen == nullptr) return;
  QFont sample = SampleFont->font();
  sample.setFamily(chosen->text());
  SampleFont->setFont(sample);
  ShowNameofFont();
  session_.surface->SetFontName(FromQt(sample.family()));
  RedrawTerminal();
}

void GetaFont::sizefontClick() {
  QListWidgetItem* chosen = sizefont->currentItem();
  if (chosen == nullptr) return;
  double size = chosen->data(Qt::UserRole).toDouble();
  QFont sample = SampleFont->font();
  sample.setPointSizeF(size);
  SampleFont->setFont(sample);
  session_.surface->SetFontSize(size);
  // Has to come after the sample got its new size, because the caption is read from the sample's
  // font.
  ShowNameofFont();
  RedrawTerminal();
}

void GetaFont::AttributeClick(const Attribute& attribute) {
  // The state is read from the box, so the same code serves a click and the call from Load.
  bool on = (this->*attribute.box)->isChecked();
  QFont sample = SampleFont->font();
  (sample.*attribute.setOnSample)(on);
  SampleFont->setFont(sample);
  SurfaceRuns& terminal = *session_.surface;
  (terminal.*attribute.setOnTerminal)(on);
  RedrawTerminal();
}

void GetaFont::ShowNameofFont() {
  const QFont sample = SampleFont->font();
  // Gives the family and the size joined by a comma, for example "Courier,10.25".
  NameofFont->setText(sample.family() + "," + ToQt(ShortestDecimal(sample.pointSizeF())));
}

SurfaceFont GetaFont::ChosenFont() const {
  // Starts from the terminal's own font, so a list without a current entry keeps the terminal's
  // name or size. The four attributes come from the boxes in every case.
  SurfaceFont font = session_.surface->Font();
  if (QListWidgetItem* name = Fontbox->currentItem()) font.name = FromQt(name->text());
  if (QListWidgetItem* size = sizefont->currentItem()) font.size = size->data(Qt::UserRole).toDouble();
  for (const Attribute& attribute : Attributes()) font.*attribute.onTerminal = (this->*attribute.box)->isChecked();
  return font;
}

// Decides both how Load fills the line field and whether Okay reads it.
bool GetaFont::LinesFollowWindow() const { return session_.terminal->options.followWindow; }

void GetaFont::RedrawTerminal() {
  // The namespace is needed: inside the class the plain name finds this method, which takes no
  // session.
  kelda::RedrawTerminal(session_);
}

void GetaFont::Command1Click() {
  SharedState& state = session_.state;
  // What the window shows chosen is saved: colour sequences in the game's
  // text may have changed the terminal's attributes since.
  const SurfaceFont font = ChosenFont();
  // The font and the ANSI choice are saved before the line count is checked, so they stay saved
  // even when the count is refused.
  WriteSetting(session_.settings, key::kFontName, StoredForm(font.name));
  WriteSetting(session_.settings, key::kFontSize, ShortestDecimal(font.size));
  WriteSetting(session_.settings, key::kFontItalic, TrueFalse(font.italic));
  WriteSetting(session_.settings, key::kFontBold, TrueFalse(font.bold));
  WriteSetting(session_.settings, key::kFontUnderline, TrueFalse(font.underline));
  WriteSetting(session_.settings, key::kFontStrikethru, TrueFalse(font.strikethru));

  // The shared state is changed before TerminalLookChanged is called with the session.
  state.display.ansiHandling = ANSIOK->isChecked() ? 1 : 0;
  WriteSetting(session_.settings, key::kANSIHandling, Decimal(state.display.ansiHandling));
  TerminalLookChanged(session_);

  SurfaceRuns& terminal = *session_.surface;
  // Puts the saved font back on the terminal, so that the terminal and the settings agree even
  // where game text had changed an attribute.
  terminal.SetFontName(font.name);
  terminal.SetFontSize(font.size);
  for (const Attribute& attribute : Attributes()) (terminal.*attribute.setOnTerminal)(font.*attribute.onTerminal);

  if (LinesFollowWindow()) {
    // LinesPerScreen stays as it is, for a window that no longer follows.
    RedrawTerminal();
    subWindow_->close();
    return;
  }
  const std::string typed = FromQt(Screenlines->text());
  const double lines = LeadingNumber(typed);
  // The test is made on the unrounded number, ahead of the narrowing to 16 bits below, so a
  // refused count never reaches that cast.
  if (!FitsLinesPerScreen(lines)) {
    RedrawTerminal();
    session_.desktop.MessageBox("Lines per screen must be between 10 and 40", state.appTitle,
                                MessageButtons::Ok, MessageIcon::None);
    // The refused text is replaced and the window stays open, so the player can type another count
    // or press Okay again.
    Screenlines->setText(kDesignedLinesPerScreenText);
    Screenlines->setFocus();
    return;
  }
  // Halves go to the even neighbour: 24.5 becomes 24 and 25.5 becomes 26.
  SetLinesPerScreen(session_, static_cast<std::int16_t>(RoundHalfEven(lines)));
  // Stores the text as typed, without the blanks around it, and not the rounded number the session
  // uses.
  WriteSetting(session_.settings, key::kLinesPerScreen, Trim(typed));
  RedrawTerminal();
  subWindow_->close();
}

void GetaFont::Forget() {
  // After this the command makes a new window; the destructor's own check then finds nothing to
  // clear.
  if (windows_.getaFont == this) windows_.getaFont = nullptr;
}

void ChangeScreenSettingsCommand(Windows& windows) {
  if (windows.getaFont != nullptr) {
    // An open window is just activated. Running Load again would reset its choices to the
    // terminal's present font.
    windows.mdiForm1->mdiArea->setActiveSubWindow(windows.getaFont->SubWindow());
    return;
  }
  windows.getaFont = new GetaFont(windows);
  QStringList screenFonts;
  for (const QString& family : QFontDatabase::families()) {
    // Private families are the platform's internal ones, which Qt advises against offering to
    // users.
    if (!QFontDatabase::isPrivateFamily(family)) screenFonts << family;
  }
  windows.getaFont->Load(screenFonts);
  ShowInWorkspace(windows, windows.getaFont->SubWindow(), true);
  // With the focus in the font list, the arrow keys try one font after another on the terminal.
  windows.getaFont->Fontbox->setFocus();
}

}  // namespace kelda
