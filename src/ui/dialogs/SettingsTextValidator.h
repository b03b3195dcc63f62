#pragma once
// The settings windows' text boxes hold only what kelda.ini can give back.

#include <QValidator>

namespace kelda {

// Refuses any edit that would leave a text kelda.ini cannot hold, so that a
// box never holds more than what is saved.
class SettingsTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace kelda
