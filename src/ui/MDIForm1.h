#pragma once
// The main window: a multiple-document frame with the menu bar and the status
// bar `Picture1` (health gauges, target selector, six switches and the
// link-dead button).

#include <QLabel>
#include <QMainWindow>
#include <string>

#include "session/SharedState.h"
#include "platform/Colour.h"

class QAction;
class QGroupBox;
class QMdiArea;
class QMenu;
class QRadioButton;

namespace kelda {

class MDIForm1;
class Session;
class Windows;

// An image control that reports clicks, like the switch images.
class ImageButton : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// A health gauge: its reading on a background of its band's colour. The
// colour is painted here rather than kept in the palette: a new palette
// costs the widget more than the rest of the prompt line it came with.
class GaugeLabel : public QLabel {
 public:
  explicit GaugeLabel(QWidget* parent);
  Colour Background() const { return background_; }
  void SetBackground(Colour colour);

  // What a screen reader is told of the gauge, worked out only when it asks.
  Gauge which = Gauge::Hits;
  GaugeState shown;
  int maximum = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour background_;
};

// Shows the switch-on or switch-off picture in a switch image.
void ShowSwitchPicture(const MDIForm1& window, ImageButton* image, bool on);
// Whether a switch image shows the switch-on picture.
bool SwitchShowsOn(const MDIForm1& window, const ImageButton* image);
// The background colour a gauge shows.
Colour GaugeColour(const QLabel* gauge);
// A target option's caption is the target itself, shown exactly as written
// (an "&" in a creature's name is no keyboard shortcut).
std::string TargetCaption(const QRadioButton* option);
void SetTargetCaption(QRadioButton* option, const std::string& caption);

class MDIForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit MDIForm1(Windows& windows);
  ~MDIForm1() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 public:

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  QMdiArea* mdiArea = nullptr;

  // Status bar and its controls.
  QWidget* Picture1 = nullptr;
  QGroupBox* CharacterStatus = nullptr;
  GaugeLabel* Hits = nullptr;
  GaugeLabel* Mana = nullptr;
  GaugeLabel* Carry = nullptr;
  QGroupBox* TargetFrame = nullptr;
  QRadioButton* AutoTarget = nullptr;
  QRadioButton* ManualTarget = nullptr;
  QGroupBox* Frame2 = nullptr;
  QGroupBox* Frame3 = nullptr;
  QGroupBox* Frame1 = nullptr;
  ImageButton* Switchtrig = nullptr;
  ImageButton* SwitchLog = nullptr;
  ImageButton* SwitchEcho = nullptr;
  ImageButton* SwitchTimer = nullptr;
  ImageButton* SwitchAway = nullptr;
  ImageButton* SwitchCritical = nullptr;
  ImageButton* GoLinkDead = nullptr;
  QLabel* Swon = nullptr;   // hidden: holds the switch-on picture
  QLabel* Swoff = nullptr;  // hidden: holds the switch-off picture

  // Menus and their items.
  QMenu* mnuFile = nullptr;
  QMenu* mnuTriggers = nullptr;
  QMenu* mnuScreendisplay = nullptr;
  QMenu* mnuSwitches = nullptr;
  QMenu* mnuItemWindow = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction* MnuItemConnect = nullptr;
  QAction* MnuItemReconnect = nullptr;
  QAction* mnuLogchgfile = nullptr;
  QAction* MnuItemExit = nullptr;
  QAction* mnuItemEdtrigs = nullptr;
  QAction* mnuItemRefTrigs = nullptr;
  QAction* mnuEditUDKs = nullptr;
  QAction* mnuSendStartup = nullptr;
  QAction* MnuEditStartup = nullptr;
  QAction* mnuLoggingseted = nullptr;
  QAction* mnuoptreplay = nullptr;
  QAction* mnuautosend = nullptr;
  QAction* mnuItemchgFont = nullptr;
  QAction* mnushowhealth = nullptr;
  QAction* mnutimeaction = nullptr;
  QAction* mnuactcritical = nullptr;
  QAction* mnualtcrhandle = nullptr;
  QAction* mnuHistory = nullptr;  // Window > Command History
  QAction* mnuHelpContents = nullptr;
  QAction* MnuItemAbout = nullptr;

 private:
  void BuildMenus();
  void BuildStatusBar();
  void FillWindowMenu();
  void ShowStatusBar();
  void Wire();

  Windows& windows_;
  Session& session_;
};

}  // namespace kelda
