#pragma once
// The screen settings window "Select a Screen Font": the terminal's font
// name, size and attributes, ANSI support and the number of lines per
// screen. Every font choice goes to the terminal at once, so the player sees
// it there while choosing; "&Okay" saves everything in [Display].

#include <QStringList>
#include <string>
#include <vector>

#include "ui/dialogs/DialogWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;

namespace kelda {

class Windows;
struct SurfaceFont;

class ScreenSettingsDialog : public DialogWindow {
  Q_OBJECT

 public:
  explicit ScreenSettingsDialog(Windows& windows);
  ~ScreenSettingsDialog() override;

  // The window's own Load: the boxes and lists show the terminal's settings,
  // and the terminal takes the font and size selected in the lists.
  // `screenFonts` is the desktop's list of fonts, in its own order.
  void Load(const QStringList& screenFonts);

  QLabel* FontLabel = nullptr;
  QListWidget* fontList = nullptr;
  QLabel* SizeLabel = nullptr;
  QListWidget* sizeList = nullptr;
  QGroupBox* AttributesFrame = nullptr;
  QCheckBox* boldBox = nullptr;
  QCheckBox* italicBox = nullptr;
  QCheckBox* underlineBox = nullptr;
  QCheckBox* strikethroughBox = nullptr;
  QCheckBox* ansiBox = nullptr;
  QLabel* LinesLabel = nullptr;
  QLineEdit* linesField = nullptr;
  QLabel* fontNameLabel = nullptr;
  QLabel* sampleLabel = nullptr;
  QPushButton* okButton = nullptr;

 private:
  struct Attribute;
  static const std::vector<Attribute>& Attributes();

  void FontboxClick();
  void sizefontClick();
  void AttributeClick(const Attribute& attribute);
  void Command1Click();

  void ShowNameofFont();
  // The font the window shows chosen: the selected name and size and the
  // ticked attributes.
  SurfaceFont ChosenFont() const;
  void RedrawTerminal();
  // With [Display] FollowWindow the window's height, not the field, sets the count.
  bool LinesFollowWindow() const;
  void Forget() override;
};

// The names the font list offers, in the desktop's order: blank names are
// left out, and so are names that kelda.ini could not give back as they are
// (a name outside Latin-1 would come back as another font's).
std::vector<std::string> ListedFontNames(const QStringList& screenFonts);

// The sizes the size list offers: 6 to 24 in steps of 0.25.
std::vector<double> ListedFontSizes();

// "Change &Screen Settings": opens the window, or brings it to the front
// as it is when it is already open.
void ChangeScreenSettingsCommand(Windows& windows);

}  // namespace kelda
