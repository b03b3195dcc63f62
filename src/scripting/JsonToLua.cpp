/*
 * Turns a Qt JSON value into a flat list of items, and that list into a Lua value. Add writes each
 * value depth first, a container before its contents, with the bytes of all texts joined in one
 * string. Push walks the list in the same order, so the two must agree on how many items each type
 * takes up.
 */
#include "scripting/JsonToLua.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <lua.hpp>

namespace kelda {

FlatJson::FlatJson(const QJsonValue& value) { Add(value); }

// `count` is in UTF-8 bytes, not characters: "é" counts 2. The item keeps an offset because text_
// may move its buffer as it grows.
void FlatJson::AddText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  Item item;
  item.type = Item::Type::Text;
  item.count = static_cast<std::uint32_t>(bytes.size());
  item.offset = text_.size();
  text_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  items_.push_back(item);
}

void FlatJson::Add(const QJsonValue& value) {
  Item item;
  switch (value.type()) {
    case QJsonValue::Undefined:
      break;
    case QJsonValue::Null:
      item.type = Item::Type::Null;
      break;
    case QJsonValue::Bool:
      item.type = value.toBool() ? Item::Type::True : Item::Type::False;
      break;
    case QJsonValue::Double: {
      const double number = value.toDouble();
      // Whole numbers that a double holds exactly read as Lua integers, so
      // that a hit point count prints as "42" and not "42.0".
      constexpr double kExact = 9007199254740992.0;  // 2^53
      // Infinity equals its own truncation, so only the bound keeps it from the integer cast; NaN
      // fails the comparison. 42.5 stays a Number.
      if (std::trunc(number) == number && std::fabs(number) <= kExact) {
        item.type = Item::Type::Integer;
        item.integer = static_cast<std::int64_t>(number);
      } else {
        item.type = Item::Type::Number;
        item.number = number;
      }
      break;
    }
    case QJsonValue::String:
      AddText(value.toString());
      return;
    case QJsonValue::Array: {
      const QJsonArray array = value.toArray();
      item.type = Item::Type::Array;
      item.count = static_cast<std::uint32_t>(array.size());
      items_.push_back(item);
      for (const QJsonValue& element : array) Add(element);
      return;
    }
    case QJsonValue::Object: {
      const QJsonObject object = value.toObject();
      item.type = Item::Type::Object;
      item.count = static_cast<std::uint32_t>(object.size());
      items_.push_back(item);
      // Each field adds a key and then its value, while `count` holds fields, not items: {"hp":42}
      // becomes Object with count 1, Text "hp", Integer 42.
      for (auto field = object.begin(); field != object.end(); ++field) {
        AddText(field.key());
        Add(field.value());
      }
      return;
    }
  }
  items_.push_back(item);
}

void FlatJson::Push(lua_State* L) const {
  if (items_.empty()) {
    lua_pushnil(L);
    return;
  }
  PushItem(L, 0);
}

// Pushes the item at `at` and returns the index after it and its contents.
std::size_t FlatJson::PushItem(lua_State* L, std::size_t at) const {
  // Qt's reader bounds the nesting; the stack check keeps a deep document
  // a Lua error rather than an overflow.
  if (!lua_checkstack(L, 3)) luaL_error(L, "GMCP data nested too deep");
  const Item& item = items_[at++];
  switch (item.type) {
    case Item::Type::Undefined:
      lua_pushnil(L);
      break;
    case Item::Type::Null:
      // JSON null becomes a null light userdata, since storing nil in a Lua table would leave the
      // field absent or a hole in the array.
      lua_pushlightuserdata(L, nullptr);
      break;
    case Item::Type::False:
    case Item::Type::True:
      lua_pushboolean(L, item.type == Item::Type::True);
      break;
    case Item::Type::Integer:
      lua_pushinteger(L, static_cast<lua_Integer>(item.integer));
      break;
    case Item::Type::Number:
      lua_pushnumber(L, item.number);
      break;
    case Item::Type::Text:
      lua_pushlstring(L, text_.data() + item.offset, item.count);
      break;
    case Item::Type::Array:
      lua_createtable(L, static_cast<int>(item.count), 0);
      for (std::uint32_t i = 1; i <= item.count; ++i) {
        // The nested call returns the index after the whole element, however deep it goes. The
        // value is then on top with the table below it at -2, and lua_rawseti pops it.
        at = PushItem(L, at);
        lua_rawseti(L, -2, i);
      }
      break;
    case Item::Type::Object:
      lua_createtable(L, 0, static_cast<int>(item.count));
      for (std::uint32_t i = 0; i < item.count; ++i) {
        // The first call pushes the key, the second its value. With the table these are the three
        // slots checked above, and lua_rawset pops the pair.
        at = PushItem(L, at);
        at = PushItem(L, at);
        lua_rawset(L, -3);
      }
      break;
  }
  return at;
}

}  // namespace kelda
