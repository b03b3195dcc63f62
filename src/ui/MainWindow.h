#pragma once
// The main window: a multiple-document frame with the menu bar and the status
// bar `statusPanel` (health gauges, target selector, six switches and the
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

class MainWindow;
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
void ShowSwitchPicture(const MainWindow& window, ImageButton* image, bool on);
// Whether a switch image shows the switch-on picture.
bool SwitchShowsOn(const MainWindow& window, const ImageButton* image);
// The background colour a gauge shows.
Colour GaugeColour(const QLabel* gauge);
// A target option's caption is the target itself, shown exactly as written
// (an "&" in a creature's name is no keyboard shortcut).
std::string TargetCaption(const QRadioButton* option);
void SetTargetCaption(QRadioButton* option, const std::string& caption);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(Windows& windows);
  ~MainWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 public:

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  QMdiArea* mdiArea = nullptr;

  // Status bar and its controls.
  QWidget* statusPanel = nullptr;
  QGroupBox* CharacterStatus = nullptr;
  GaugeLabel* Hits = nullptr;
  GaugeLabel* Mana = nullptr;
  GaugeLabel* Carry = nullptr;
  QGroupBox* TargetFrame = nullptr;
  QRadioButton* AutoTarget = nullptr;
  QRadioButton* ManualTarget = nullptr;
  QGroupBox* triggersLoggingFrame = nullptr;
  QGroupBox* echoTimerFrame = nullptr;
  QGroupBox* awayRescueFrame = nullptr;
  ImageButton* triggersSwitch = nullptr;
  ImageButton* loggingSwitch = nullptr;
  ImageButton* echoSwitch = nullptr;
  ImageButton* timerSwitch = nullptr;
  ImageButton* awaySwitch = nullptr;
  ImageButton* rescueSwitch = nullptr;
  ImageButton* linkDeadButton = nullptr;
  QLabel* switchOnPicture = nullptr;   // hidden: holds the switch-on picture
  QLabel* switchOffPicture = nullptr;  // hidden: holds the switch-off picture

  // Menus and their items.
  QMenu* fileMenu = nullptr;
  QMenu* automationMenu = nullptr;
  QMenu* screenMenu = nullptr;
  QMenu* switchesMenu = nullptr;
  QMenu* windowMenu = nullptr;
  QMenu* helpMenu = nullptr;
  QAction* worldsAction = nullptr;
  QAction* connectAction = nullptr;
  QAction* reconnectAction = nullptr;
  QAction* changeLogFileAction = nullptr;
  QAction* quitAction = nullptr;
  // Automation > Triggers, Aliases, Variables, Tickers: the Automation window.
  QAction* triggersWindowAction = nullptr;
  QAction* aliasesWindowAction = nullptr;
  QAction* variablesWindowAction = nullptr;
  QAction* tickersWindowAction = nullptr;
  QAction* editTriggersAction = nullptr;
  QAction* refreshTriggersAction = nullptr;
  QAction* editFunctionKeysAction = nullptr;
  QAction* sendStartupAction = nullptr;
  QAction* editStartupAction = nullptr;
  QAction* setDefaultEditorAction = nullptr;
  QAction* replayFileAction = nullptr;
  QAction* sendCharacterAction = nullptr;
  QAction* screenSettingsAction = nullptr;
  QAction* showStatusBarAction = nullptr;
  QAction* timedActionAction = nullptr;
  QAction* rescueAction = nullptr;
  QAction* alternateCrAction = nullptr;
  QAction* historyAction = nullptr;  // Window > Command History
  QAction* helpContentsAction = nullptr;
  QAction* aboutAction = nullptr;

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
