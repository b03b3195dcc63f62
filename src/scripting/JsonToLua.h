#pragma once
// GMCP data as Lua values: objects as tables of their fields, arrays as
// sequences from 1, numbers as integers when they are whole, text as its
// UTF-8 bytes, true and false, and JSON's null as kelda.null (a nil would
// take the field out of its table and shorten an array).
//
// Building Lua values can raise a Lua error (memory) that unwinds without
// running C++ destructors, so the data is first laid out here in plain
// records, with no Qt object alive while Lua builds the tables.

#include <QJsonValue>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace kelda {

class FlatJson {
 public:
  explicit FlatJson(const QJsonValue& value);

  // Pushes the value (nil for an undefined one). Raises a Lua error when
  // memory runs out.
  void Push(lua_State* L) const;

 private:
  struct Item {
    enum class Type : std::uint8_t { Undefined, Null, False, True, Integer, Number, Text, Array, Object };
    Type type = Type::Undefined;
    std::uint32_t count = 0;  // an array's elements, an object's fields, a text's bytes
    std::size_t offset = 0;   // a text's first byte in text_
    double number = 0;
    std::int64_t integer = 0;
  };

  void Add(const QJsonValue& value);
  void AddText(const QString& text);
  std::size_t PushItem(lua_State* L, std::size_t at) const;

  std::vector<Item> items_;  // in order: a container, then its contents (an object's as key, value)
  std::string text_;
};

}  // namespace kelda
