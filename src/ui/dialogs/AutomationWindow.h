#pragma once
// The Automation window: the triggers, aliases, variables and tickers, a tab
// each, edited inside the program. Each tab is a list with a filter above it
// and the chosen entry's fields below; New clears the fields for another,
// Save (Enter) makes the change and saves it at once, Delete asks first. A
// trigger's tab tries its pattern on a line as it is typed, and says there
// why a pattern does not compile. Everything goes through the same calls as
// the hash commands, so the files are written as they write them.

#include <QString>
#include <string>

#include "ui/dialogs/DialogWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;

namespace kelda {

class Windows;

enum class AutomationTab { Triggers, Aliases, Variables, Tickers };

class AutomationWindow : public DialogWindow {
  Q_OBJECT

 public:
  explicit AutomationWindow(Windows& windows);
  ~AutomationWindow() override;

  // Shows a tab, its list read afresh.
  void ShowTab(AutomationTab tab);
  // Every list read afresh from the program's state, each keeping its choice.
  void Reload();

  QTabWidget* tabs = nullptr;

  // One tab's list, its filter, its buttons and the line that says what the
  // last change came to.
  struct Page {
    QWidget* page = nullptr;
    QLineEdit* filter = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QLabel* status = nullptr;
  };
  Page triggers;
  Page aliases;
  Page variables;
  Page tickers;

  // The triggers' fields.
  QLineEdit* patternField = nullptr;
  QLineEdit* actionField = nullptr;
  QLineEdit* groupField = nullptr;
  QCheckBox* triggerOnBox = nullptr;
  QLineEdit* testLineField = nullptr;
  QLabel* testResult = nullptr;
  // The aliases', the variables' and the tickers'.
  QLineEdit* aliasNameField = nullptr;
  QLineEdit* aliasDefinitionField = nullptr;
  QLineEdit* variableNameField = nullptr;
  QLineEdit* variableValueField = nullptr;
  QLineEdit* tickerNameField = nullptr;
  QLineEdit* tickerSecondsField = nullptr;
  QLineEdit* tickerCommandsField = nullptr;
  QCheckBox* tickerOnBox = nullptr;

 private:
  Page MakePage(const QString& name, const QStringList& columns, QWidget* form);
  Page* PageOf(AutomationTab tab);
  Page* CurrentPage();
  void Filter(Page& page);

  void FillTriggers();
  void FillAliases();
  void FillVariables();
  void FillTickers();
  void TriggerChosen();
  void AliasChosen();
  void VariableChosen();
  void TickerChosen();
  void SaveTrigger();
  void SaveAlias();
  void SaveVariable();
  void SaveTicker();
  void DeleteChosen(AutomationTab tab);
  void SwitchTrigger(bool on);
  void SwitchTicker(bool on);
  void TryPattern();

  // Says what a change came to: in the tab's status line, and in a box
  // when it was refused. True when it was done.
  bool Tell(Page& page, bool done, const std::string& message);
  // The chosen entry's key (a trigger's slot, a name), or nothing.
  int ChosenSlot() const;
  std::string ChosenName(const Page& page) const;
  void Choose(Page& page, const QString& key);
  void Forget() override;
};

// Automation > Triggers, Aliases, Variables, Tickers: opens the window at its
// tab, or brings the open one forward there.
void OpenAutomationWindow(Windows& windows, AutomationTab tab);

}  // namespace kelda
