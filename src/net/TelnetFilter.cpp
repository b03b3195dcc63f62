#include "net/TelnetFilter.h"

namespace kelda {

std::string TelnetFilter::Filter(const std::string& received, std::string& /*replies*/) {
  return received;
}

}  // namespace kelda
