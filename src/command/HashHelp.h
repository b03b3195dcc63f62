#pragma once
// #help: one line of use for every hash command.

#include <string>
#include <string_view>

namespace kelda {

class Session;

struct HashHelp {
  std::string_view keyword;  // as the command table has it
  std::string_view usage;    // "#trigger \"pattern\",\"action\""
  std::string_view summary;  // what it does, in one line
};

// The help of a keyword (any case, with or without the command character);
// nothing for one the table does not have.
const HashHelp* HelpFor(std::string_view keyword);

// #help lists every command of the table with its use; #help NAME gives one.
std::string HelpCommand(Session& session, const std::string& argument);

}  // namespace kelda
