/*
 * Accepts an edit only when FitsTheSettings passes the text, with no Intermediate state between.
 */
#include "ui/dialogs/SettingsTextValidator.h"

#include "settings/StoredText.h"

namespace kelda {

QValidator::State SettingsTextValidator::validate(QString& input, int&) const {
  return FitsTheSettings(input) ? Acceptable : Invalid;
}

}  // namespace kelda
