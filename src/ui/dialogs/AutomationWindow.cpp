/*
 * Lets the player edit triggers, aliases, variables and tickers in a tabbed window, while the
 * session keeps the real data. Lists and forms are copies: the Fill methods rebuild a list from
 * the session, and the Chosen methods copy the current entry into the form below it. Saving,
 * switching and deleting go the other way, through calls that return an Outcome, which Tell shows
 * before the list is filled again. Each row carries a key, the slot number for a trigger and the
 * name for the rest, and "no current row" means a new entry.
 */
#include "ui/dialogs/AutomationWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "automation/Tickers.h"
#include "automation/TriggerPattern.h"
#include "automation/TriggerStore.h"
#include "command/AutomationCommands.h"
#include "command/Definitions.h"
#include "platform/Desktop.h"
#include "platform/TextEncoding.h"
#include "platform/TextRules.h"
#include "session/Session.h"
#include "settings/StoredText.h"
#include "terminal/Terminal.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/SettingsTextValidator.h"

namespace kelda {

namespace {

// A trigger's texts as trigger.txt holds them: UTF-8 where they are, as an
// editor of today saves them, and single bytes otherwise.
QString FromFile(const std::string& bytes) {
  // Plain ASCII reads the same either way. A lone byte E9 is not valid UTF-8, so it is read as
  // Latin-1 and shows as é; the pair C3 A9 is valid and shows as the same é.
  return ToQt(bytes, IsValidUtf8(bytes) ? TextCoding::Utf8 : TextCoding::Latin1);
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& accessible) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setAccessibleName(accessible);
  return field;
}

// A field whose text goes to kelda.ini: only what it gives back.
QLineEdit* SettingsField(QWidget* parent, const char* name, const QString& accessible) {
  QLineEdit* field = Field(parent, name, accessible);
  field->setMaxLength(kMaxStoredLength);
  // The validator is a child of the field, so Qt deletes it with the field.
  field->setValidator(new SettingsTextValidator(field));
  return field;
}

// The buddy makes the caption's & letter move the focus to the field; without it the letter would
// only be underlined.
void AddRow(QFormLayout* form, const QString& caption, QWidget* field) {
  auto* label = new QLabel(caption);
  label->setBuddy(field);
  form->addRow(label, field);
}

// The key sits in the first column's user data, apart from the texts shown, so a chosen row leads
// back to its entry even where the column shows something else. A trigger in slot 3 shows its
// pattern but has the key "3".
QTreeWidgetItem* Row(QTreeWidget* list, const QString& key, const QStringList& columns) {
  auto* item = new QTreeWidgetItem(list, columns);
  item->setData(0, Qt::UserRole, key);
  return item;
}

}  // namespace

// The tab widget comes first because MakePage adds to it. The order of the MakePage calls is the
// order of the tabs, and CurrentPage casts a tab's index straight to AutomationTab, so a tab moved
// or inserted here has to agree with that enum.
AutomationWindow::AutomationWindow(Windows& windows) : DialogWindow(windows, "AutomationWindow") {
  tabs = new QTabWidget(this);
  tabs->setObjectName("automationTabs");
  tabs->setAccessibleName("Automation");

  // Triggers.
  auto* triggerForm = new QWidget;
  auto* triggerRows = new QFormLayout(triggerForm);
  patternField = Field(triggerForm, "patternField", "Pattern");
  actionField = Field(triggerForm, "actionField", "Action");
  groupField = Field(triggerForm, "groupField", "Group");
  triggerOnBox = new QCheckBox("Trigger &on", triggerForm);
  triggerOnBox->setObjectName("triggerOnBox");
  testLineField = Field(triggerForm, "testLineField", "Test line");
  testResult = new QLabel(triggerForm);
  testResult->setObjectName("testResult");
  testResult->setAccessibleName("Test result");
  testResult->setWordWrap(true);
  // The result can repeat typed text; as plain text a pattern such as "<b>" is shown as written
  // and not taken for markup.
  testResult->setTextFormat(Qt::PlainText);
  testResult->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  AddRow(triggerRows, "&Pattern:", patternField);
  AddRow(triggerRows, "&Action:", actionField);
  AddRow(triggerRows, "&Group:", groupField);
  triggerRows->addRow(QString(), triggerOnBox);
  AddRow(triggerRows, "&Test line:", testLineField);
  triggerRows->addRow(QString(), testResult);
  triggers = MakePage("Triggers", {"Pattern", "Action", "Group", "State"}, triggerForm);

  // Aliases, variables, tickers.
  auto* aliasForm = new QWidget;
  auto* aliasRows = new QFormLayout(aliasForm);
  aliasNameField = SettingsField(aliasForm, "aliasNameField", "Alias name");
  aliasDefinitionField = SettingsField(aliasForm, "aliasDefinitionField", "Definition");
  AddRow(aliasRows, "&Name:", aliasNameField);
  AddRow(aliasRows, "&Definition:", aliasDefinitionField);
  aliases = MakePage("Aliases", {"Name", "Definition"}, aliasForm);

  auto* variableForm = new QWidget;
  auto* variableRows = new QFormLayout(variableForm);
  variableNameField = SettingsField(variableForm, "variableNameField", "Variable name");
  variableValueField = SettingsField(variableForm, "variableValueField", "Value");
  AddRow(variableRows, "&Name:", variableNameField);
  AddRow(variableRows, "&Value:", variableValueField);
  variables = MakePage("Variables", {"Name", "Value"}, variableForm);

  auto* tickerForm = new QWidget;
  auto* tickerRows = new QFormLayout(tickerForm);
  tickerNameField = SettingsField(tickerForm, "tickerNameField", "Ticker name");
  tickerSecondsField = SettingsField(tickerForm, "tickerSecondsField", "Every how many seconds");
  tickerCommandsField = SettingsField(tickerForm, "tickerCommandsField", "Commands");
  tickerOnBox = new QCheckBox("Ticker &on", tickerForm);
  tickerOnBox->setObjectName("tickerOnBox");
  AddRow(tickerRows, "&Name:", tickerNameField);
  AddRow(tickerRows, "&Seconds:", tickerSecondsField);
  AddRow(tickerRows, "&Commands:", tickerCommandsField);
  tickerRows->addRow(QString(), tickerOnBox);
  tickers = MakePage("Tickers", {"Name", "Seconds", "Commands", "State"}, tickerForm);

  auto* close = new QPushButton("Cl&ose", this);
  close->setObjectName("closeButton");
  // subWindow_ is read when the button is clicked, so it does not matter that the sub-window is
  // made further down.
  connect(close, &QPushButton::clicked, this, [this] { subWindow_->close(); });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(tabs);
  layout->addLayout(bottom);

  // These also run when code changes the current row, as New does. The Fill methods block the
  // list's signals and call the Chosen method themselves.
  connect(triggers.list, &QTreeWidget::currentItemChanged, this, [this] { TriggerChosen(); });
  connect(aliases.list, &QTreeWidget::currentItemChanged, this, [this] { AliasChosen(); });
  connect(variables.list, &QTreeWidget::currentItemChanged, this, [this] { VariableChosen(); });
  connect(tickers.list, &QTreeWidget::currentItemChanged, this, [this] { TickerChosen(); });
  connect(triggers.saveButton, &QPushButton::clicked, this, [this] { SaveTrigger(); });
  connect(aliases.saveButton, &QPushButton::clicked, this, [this] { SaveAlias(); });
  connect(variables.saveButton, &QPushButton::clicked, this, [this] { SaveVariable(); });
  connect(tickers.saveButton, &QPushButton::clicked, this, [this] { SaveTicker(); });
  connect(triggers.deleteButton, &QPushButton::clicked, this, [this] { DeleteChosen(AutomationTab::Triggers); });
  connect(aliases.deleteButton, &QPushButton::clicked, this, [this] { DeleteChosen(AutomationTab::Aliases); });
  connect(variables.deleteButton, &QPushButton::clicked, this, [this] { DeleteChosen(AutomationTab::Variables); });
  connect(tickers.deleteButton, &QPushButton::clicked, this, [this] { DeleteChosen(AutomationTab::Tickers); });
  // The signal is clicked and not toggled: setChecked in TriggerChosen and TickerChosen does not
  // emit clicked, so merely showing an entry never switches it.
  connect(triggerOnBox, &QCheckBox::clicked, this, [this](bool on) { SwitchTrigger(on); });
  connect(tickerOnBox, &QCheckBox::clicked, this, [this](bool on) { SwitchTicker(on); });
  // textChanged comes for setText as well as for typing, so the result also follows a newly chosen
  // trigger.
  connect(patternField, &QLineEdit::textChanged, this, [this] { TryPattern(); });
  connect(testLineField, &QLineEdit::textChanged, this, [this] { TryPattern(); });
  // Enter saves the tab shown, Escape closes the window.
  connect(tabs, &QTabWidget::currentChanged, this, [this] {
    // Connected only after the pages exist: adding the first tab already emits currentChanged, at
    // a time when the page members are not yet assigned. That is why the first tab gets its keys
    // by a call of its own below.
    Page* page = CurrentPage();
    UseKeys(page->saveButton, nullptr);
  });

  // This has to come before the lines that size the sub-window and listen to its activation.
  MakeSubWindow(windows.mainWindow->mdiArea, "Automation", true);
  subWindow_->resize(720, 560);
  // Changes made meanwhile elsewhere (a #trigger typed, trigger.txt saved)
  // show when the window is come back to.
  connect(subWindow_, &QMdiSubWindow::aboutToActivate, this, [this] { Reload(); });
  UseKeys(triggers.saveButton, nullptr);
  Reload();
}

// The shared pointer is cleared only if it still names this window. After Forget a newer window
// may have taken its place, and that one must stay reachable.
AutomationWindow::~AutomationWindow() {
  if (windows_.automation == this) windows_.automation = nullptr;
}

// Lets go of the shared pointer while this object still exists, so the next OpenAutomationWindow
// builds a new window instead of activating this one.
void AutomationWindow::Forget() {
  if (windows_.automation == this) windows_.automation = nullptr;
}

// Builds what the tabs have in common around the given form and returns the pointers by value. The
// widgets belong to Qt parents, so copying a Page copies no widget. The name also makes the object
// names: "Triggers" gives "triggersPage", "triggersFilter" and so on.
AutomationWindow::Page AutomationWindow::MakePage(const QString& name, const QStringList& columns, QWidget* form) {
  Page page;
  page.page = new QWidget;
  page.page->setObjectName(name.toLower() + "Page");
  page.filter = new QLineEdit(page.page);
  page.filter->setObjectName(name.toLower() + "Filter");
  page.filter->setAccessibleName("Filter " + name.toLower());
  page.filter->setPlaceholderText("Type to show only the entries that hold it");
  page.filter->setClearButtonEnabled(true);
  page.list = new QTreeWidget(page.page);
  page.list->setObjectName(name.toLower() + "List");
  page.list->setAccessibleName(name);
  page.list->setColumnCount(static_cast<int>(columns.size()));
  page.list->setHeaderLabels(columns);
  page.list->setRootIsDecorated(false);
  page.list->setUniformRowHeights(true);
  page.list->setAllColumnsShowFocus(true);
  // The pattern or name and what it does take the room; a group and a
  // state are short.
  QHeaderView* header = page.list->header();
  // Off, because otherwise the last column would take the spare width that is meant for column 1.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Interactive);
  header->resizeSection(0, 240);
  if (columns.size() > 1) header->setSectionResizeMode(1, QHeaderView::Stretch);
  // With four columns, as for triggers, columns 2 and 3 shrink to their contents; with two, as for
  // aliases, the loop does not run.
  for (int column = 2; column < columns.size(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  page.newButton = new QPushButton("&New", page.page);
  page.newButton->setObjectName(name.toLower() + "NewButton");
  page.saveButton = new QPushButton("&Save", page.page);
  page.saveButton->setObjectName(name.toLower() + "SaveButton");
  page.deleteButton = new QPushButton("De&lete", page.page);
  page.deleteButton->setObjectName(name.toLower() + "DeleteButton");
  page.status = new QLabel(page.page);
  page.status->setObjectName(name.toLower() + "Status");
  page.status->setAccessibleName(name + " saved");
  page.status->setTextFormat(Qt::PlainText);
  page.status->setWordWrap(true);

  auto* filterLabel = new QLabel("&Filter:", page.page);
  filterLabel->setBuddy(page.filter);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(page.filter);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(page.newButton);
  buttons->addWidget(page.saveButton);
  buttons->addWidget(page.deleteButton);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(page.page);
  layout->addLayout(filterRow);
  layout->addWidget(page.list, 1);
  // The form arrives without a parent; from here on the page owns it.
  form->setParent(page.page);
  layout->addWidget(form);
  layout->addLayout(buttons);
  layout->addWidget(page.status);
  tabs->addTab(page.page, "&" + name);

  // The handlers below outlive this call, so they capture the widget pointers and not the local
  // page, which is gone once it has been returned.
  QTreeWidget* list = page.list;
  QLineEdit* filter = page.filter;
  connect(filter, &QLineEdit::textChanged, this, [this, list] {
    // The member that will hold this page is assigned only after the return, so the handler looks
    // for it by its list when the filter changes.
    for (Page* each : {&triggers, &aliases, &variables, &tickers}) {
      if (each->list == list) Filter(*each);
    }
  });
  connect(page.newButton, &QPushButton::clicked, this, [list] {
    // Losing the current row runs the tab's Chosen method, which empties the form; the next Save
    // then defines a new entry instead of changing the old one.
    list->setCurrentItem(nullptr);
    list->clearSelection();
  });
  return page;
}

AutomationWindow::Page* AutomationWindow::PageOf(AutomationTab tab) {
  switch (tab) {
    case AutomationTab::Triggers: return &triggers;
    case AutomationTab::Aliases: return &aliases;
    case AutomationTab::Variables: return &variables;
    case AutomationTab::Tickers: return &tickers;
  }
  return &triggers;
}

AutomationWindow::Page* AutomationWindow::CurrentPage() {
  // currentIndex is -1 when there is no current tab; that counts as index 0.
  return PageOf(static_cast<AutomationTab>(std::max(0, tabs->currentIndex())));
}

// The lists are filled before the tab is shown, and the list takes the focus last, once its page
// is the one in front.
void AutomationWindow::ShowTab(AutomationTab tab) {
  Reload();
  Page* page = PageOf(tab);
  tabs->setCurrentWidget(page->page);
  page->list->setFocus();
}

// A row stays if some column holds the text, in upper or lower case; an empty filter shows all
// rows. Rows are hidden and not removed, so loops by index and searches by key still see them. New
// rows start visible, hence each Fill method filters again.
void AutomationWindow::Filter(Page& page) {
  const QString text = page.filter->text();
  for (int i = 0; i < page.list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = page.list->topLevelItem(i);
    bool shown = text.isEmpty();
    for (int column = 0; column < item->columnCount() && !shown; ++column) {
      shown = item->text(column).contains(text, Qt::CaseInsensitive);
    }
    item->setHidden(!shown);
  }
}

// Keys are compared exactly, case included. A key that no row has leaves nothing chosen, which the
// callers use on purpose: SaveTrigger passes "0" when it did not find its trigger.
void AutomationWindow::Choose(Page& page, const QString& key) {
  for (int i = 0; i < page.list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = page.list->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toString() == key) {
      page.list->setCurrentItem(item);
      return;
    }
  }
  page.list->setCurrentItem(nullptr);
}

// Each form goes back to the stored values of its chosen entry, or to empty fields if none is
// chosen.
void AutomationWindow::Reload() {
  FillTriggers();
  FillAliases();
  FillVariables();
  FillTickers();
}

void AutomationWindow::FillTriggers() {
  const QString chosen = triggers.list->currentItem() ? triggers.list->currentItem()->data(0, Qt::UserRole).toString()
                                                      : QString();
  // Silences the list until the method ends. Without it, clearing and choosing would run
  // TriggerChosen while the list is half built; instead it is called once at the end.
  const QSignalBlocker quiet(triggers.list);
  triggers.list->clear();
  const TriggersState& state = session_.state.triggers;
  // Slots count from 1 up to and including triggerCount, which leaves 0 free to mean "no trigger"
  // in ChosenSlot.
  for (int slot = 1; slot <= state.triggerCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    Row(triggers.list, QString::number(slot),
        {FromFile(state.triggerPatterns[at]), FromFile(state.triggerActions[at]), ToQt(state.triggerGroups[at]),
         ToQt(TriggerStateText(session_, slot))});
  }
  Filter(triggers);
  Choose(triggers, chosen);
  TriggerChosen();
}

void AutomationWindow::FillAliases() {
  const QString chosen = QString::fromStdString(ChosenName(aliases));
  const QSignalBlocker quiet(aliases.list);
  aliases.list->clear();
  // The name is both the key and the first column, so ChosenName gives what the lookups and
  // removals take.
  for (const auto& [name, definition] : Aliases(session_)) Row(aliases.list, ToQt(name), {ToQt(name), ToQt(definition)});
  Filter(aliases);
  Choose(aliases, chosen);
  AliasChosen();
}

void AutomationWindow::FillVariables() {
  const QString chosen = QString::fromStdString(ChosenName(variables));
  const QSignalBlocker quiet(variables.list);
  variables.list->clear();
  for (const auto& [name, value] : Variables(session_)) Row(variables.list, ToQt(name), {ToQt(name), ToQt(value)});
  Filter(variables);
  Choose(variables, chosen);
  VariableChosen();
}

void AutomationWindow::FillTickers() {
  const QString chosen = QString::fromStdString(ChosenName(tickers));
  const QSignalBlocker quiet(tickers.list);
  tickers.list->clear();
  for (const Ticker& ticker : session_.tickers->All()) {
    Row(tickers.list, ToQt(ticker.name),
        {ToQt(ticker.name), ToQt(SecondsText(ticker.milliseconds)), ToQt(ticker.commands), ticker.on ? "on" : "off"});
  }
  Filter(tickers);
  Choose(tickers, chosen);
  TickerChosen();
}

// Gives 0 when no row is current; callers must test for that before they use it as a slot.
int AutomationWindow::ChosenSlot() const {
  const QTreeWidgetItem* item = triggers.list->currentItem();
  return item == nullptr ? 0 : item->data(0, Qt::UserRole).toInt();
}

// An empty name means that no row is current.
std::string AutomationWindow::ChosenName(const Page& page) const {
  const QTreeWidgetItem* item = page.list->currentItem();
  return item == nullptr ? std::string() : FromQt(item->data(0, Qt::UserRole).toString());
}

// With slot 0 the tests come before each array access, so entry 0 of the tables is never read. A
// new trigger shows as on, but the box is disabled because there is no slot to switch yet.
void AutomationWindow::TriggerChosen() {
  const int slot = ChosenSlot();
  const TriggersState& state = session_.state.triggers;
  const auto at = static_cast<std::size_t>(slot);
  patternField->setText(slot == 0 ? QString() : FromFile(state.triggerPatterns[at]));
  actionField->setText(slot == 0 ? QString() : FromFile(state.triggerActions[at]));
  groupField->setText(slot == 0 ? QString() : ToQt(state.triggerGroups[at]));
  triggerOnBox->setChecked(slot == 0 || !state.triggerOff[at]);
  triggerOnBox->setEnabled(slot != 0);
  triggers.deleteButton->setEnabled(slot != 0);
  // setText emits nothing when the text stays the same, so the result is worked out here once
  // more.
  TryPattern();
}

void AutomationWindow::AliasChosen() {
  const std::string name = ChosenName(aliases);
  aliasNameField->setText(ToQt(name));
  // The definition is looked up in the session and not taken from the row; an alias that has gone
  // since leaves the field empty.
  aliasDefinitionField->setText(name.empty() ? QString() : ToQt(AliasDefinition(session_, name).value_or("")));
  aliases.deleteButton->setEnabled(!name.empty());
}

void AutomationWindow::VariableChosen() {
  const std::string name = ChosenName(variables);
  variableNameField->setText(ToQt(name));
  variableValueField->setText(name.empty() ? QString() : ToQt(VariableValue(session_, name).value_or("")));
  variables.deleteButton->setEnabled(!name.empty());
}

void AutomationWindow::TickerChosen() {
  const std::string name = ChosenName(tickers);
  const Ticker* chosen = nullptr;
  for (const Ticker& ticker : session_.tickers->All()) {
    if (ticker.name == name) chosen = &ticker;
  }
  tickerNameField->setText(chosen ? ToQt(chosen->name) : QString());
  tickerSecondsField->setText(chosen ? ToQt(SecondsText(chosen->milliseconds)) : QString());
  tickerCommandsField->setText(chosen ? ToQt(chosen->commands) : QString());
  // As for triggers, a new ticker shows as on with the box disabled.
  tickerOnBox->setChecked(chosen == nullptr || chosen->on);
  tickerOnBox->setEnabled(chosen != nullptr);
  tickers.deleteButton->setEnabled(chosen != nullptr);
}

void AutomationWindow::TryPattern() {
  // Line and pattern both go through GameBytes, so bytes in one coding are compared with each
  // other. An é is one byte in Latin-1 but two in UTF-8, and mixing them would miss the match.
  const std::string line = windows_.GameBytes(testLineField->text());
  const EncodingSetting encoding = session_.terminal ? session_.terminal->options.encoding : EncodingSetting::SingleBytes;
  // The namespace is spelled out because this method hides the free function of the same name;
  // without it the call would not compile. The same holds in SwitchTrigger.
  const std::string said = kelda::TryPattern(windows_.GameBytes(patternField->text()),
                                             session_.state.rules.triggerExpressions, line, CodingOfLine(encoding, line));
  testResult->setText(FromFile(said));
}

// Success shows only in the page's status line; a failure also brings up a box. The result is
// passed through so that a caller can report and leave in one line.
bool AutomationWindow::Tell(Page& page, bool done, const std::string& message) {
  page.status->setText(FromFile(message));
  if (!done) {
    session_.desktop.MessageBox(message, "Automation", MessageButtons::Ok, MessageIcon::Warning);
  }
  return done;
}

void AutomationWindow::SaveTrigger() {
  const std::string pattern = windows_.GameBytes(patternField->text().trimmed());
  const std::string action = windows_.GameBytes(actionField->text().trimmed());
  const std::string group = FromQt(groupField->text().trimmed());
  const std::string record = TriggerRecord(pattern, action);
  // An empty record means the two texts cannot be written as a line of trigger.txt. For example, a
  // pattern with both a comma and a double quote is refused here, before the session is touched.
  if (record.empty()) {
    Tell(triggers, false, "Trigger not saved: trigger.txt cannot hold a double quote in a text that needs quotes "
                          "(one holding a comma, or starting with a blank or a quote).");
    return;
  }
  const int slot = ChosenSlot();
  // This is the pattern the table holds for the slot, not the one in the field, which may have
  // been edited.
  const std::string shown = slot == 0 ? std::string() : session_.state.triggers.triggerPatterns[static_cast<std::size_t>(slot)];
  const Outcome outcome = slot == 0 ? DefineTrigger(session_, record) : RedefineTrigger(session_, slot, shown, record);
  // On failure the list is not refilled here, so this method leaves the typed texts in the fields
  // to be corrected.
  if (!Tell(triggers, outcome.done, outcome.message)) return;
  // The trigger is found again by its pattern, as the table now holds it.
  const std::string held = PatternAsHeld(session_, pattern);
  // The first slot with that pattern ends the loop; 0 remains if none has it.
  int now = 0;
  for (int each = 1; each <= session_.state.triggers.triggerCount && now == 0; ++each) {
    if (session_.state.triggers.triggerPatterns[static_cast<std::size_t>(each)] == held) now = each;
  }
  // The record carries only pattern and action, so the group takes a second step, left out when it
  // is already right. If that step fails the trigger is still saved, so both messages are shown
  // joined by "; " and the list is refilled all the same.
  if (now != 0 && session_.state.triggers.triggerGroups[static_cast<std::size_t>(now)] != group) {
    const Outcome grouped = SetTriggerGroup(session_, now, group);
    Tell(triggers, grouped.done, outcome.message + (grouped.done ? "" : "; " + grouped.message));
  }
  FillTriggers();
  Choose(triggers, QString::number(now));
  TriggerChosen();
}

void AutomationWindow::SwitchTrigger(bool on) {
  const int slot = ChosenSlot();
  if (slot == 0) return;
  const Outcome outcome = kelda::SwitchTrigger(session_, slot, on);
  Tell(triggers, outcome.done, outcome.message);
  // Refilled after a failure too: the click has already changed the box, and this puts it back to
  // the trigger's real state.
  FillTriggers();
}

void AutomationWindow::SaveAlias() {
  const std::string name = FromQt(aliasNameField->text().trimmed());
  const std::string definition = FromQt(aliasDefinitionField->text().trimmed());
  const std::string chosen = ChosenName(aliases);
  const Outcome outcome = DefineAlias(session_, name, definition);
  if (!Tell(aliases, outcome.done, outcome.message)) return;
  // A name changed in the field is a new alias in place of the chosen one.
  if (!chosen.empty() && !EqualsNoCase(chosen, name)) RemoveAlias(session_, chosen);
  FillAliases();
  Choose(aliases, ToQt(name));
  AliasChosen();
}

void AutomationWindow::SaveVariable() {
  const std::string name = FromQt(variableNameField->text().trimmed());
  // Unlike the name, the value is not trimmed: blanks at its ends are passed on as typed.
  const std::string value = FromQt(variableValueField->text());
  const std::string chosen = ChosenName(variables);
  const Outcome outcome = SetVariable(session_, name, value);
  if (!Tell(variables, outcome.done, outcome.message)) return;
  // Renaming works as in SaveAlias: store first, then remove the old name unless only its case
  // differs.
  if (!chosen.empty() && !EqualsNoCase(chosen, name)) RemoveVariable(session_, chosen);
  FillVariables();
  Choose(variables, ToQt(name));
  VariableChosen();
}

void AutomationWindow::SaveTicker() {
  const std::string name = FromQt(tickerNameField->text().trimmed());
  const std::string chosen = ChosenName(tickers);
  // The seconds go over as text, so Define judges them and its message reaches the player through
  // Tell.
  const Outcome outcome = session_.tickers->Define(name, FromQt(tickerSecondsField->text()),
                                                   FromQt(tickerCommandsField->text()));
  if (!Tell(tickers, outcome.done, outcome.message)) return;
  if (!chosen.empty() && !EqualsNoCase(chosen, name)) session_.tickers->Remove(chosen);
  FillTickers();
  Choose(tickers, ToQt(name));
  TickerChosen();
}

void AutomationWindow::SwitchTicker(bool on) {
  const std::string name = ChosenName(tickers);
  if (name.empty()) return;
  const Outcome outcome = session_.tickers->Switch(name, on);
  Tell(tickers, outcome.done, outcome.message);
  // As in SwitchTrigger, this brings the box back in line with the ticker, whether or not the
  // switch worked.
  FillTickers();
}

void AutomationWindow::DeleteChosen(AutomationTab tab) {
  Page& page = *PageOf(tab);
  const QTreeWidgetItem* item = page.list->currentItem();
  if (item == nullptr) return;
  const std::string shown = FromQt(item->text(0));
  // Deleting is the one change the window asks about: Enter answers No.
  if (session_.desktop.MessageBox("Delete " + shown + "?", "Automation", MessageButtons::YesNoDefaultNo,
                                  MessageIcon::Warning) != MessageAnswer::Yes) {
    // Any answer other than Yes leaves everything as it was.
    return;
  }
  Outcome outcome;
  switch (tab) {
    case AutomationTab::Triggers: {
      // The slot is read again after the question, and the pattern comes from the table together
      // with it.
      const int slot = ChosenSlot();
      outcome = RemoveTriggerAt(session_, slot, session_.state.triggers.triggerPatterns[static_cast<std::size_t>(slot)]);
      break;
    }
    case AutomationTab::Aliases: outcome = RemoveAlias(session_, ChosenName(page)); break;
    case AutomationTab::Variables: outcome = RemoveVariable(session_, ChosenName(page)); break;
    case AutomationTab::Tickers: outcome = session_.tickers->Remove(ChosenName(page)); break;
  }
  Tell(page, outcome.done, outcome.message);
  // The choice is dropped before the reload. FillTriggers chooses by slot number, so it would
  // otherwise pick whatever trigger now stands in the deleted one's slot.
  page.list->setCurrentItem(nullptr);
  Reload();
  page.list->setFocus();
}

// Keeps to one window as long as windows.automation is set: a second call brings the existing one
// to the front. ShowTab comes last in both cases, so the lists are fresh and the focus ends in the
// wanted one.
void OpenAutomationWindow(Windows& windows, AutomationTab tab) {
  if (windows.automation == nullptr) {
    windows.automation = new AutomationWindow(windows);
    ShowInWorkspace(windows, windows.automation->SubWindow());
  } else {
    windows.mainWindow->mdiArea->setActiveSubWindow(windows.automation->SubWindow());
  }
  windows.automation->ShowTab(tab);
}

}  // namespace kelda
