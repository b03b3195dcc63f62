/*
 * Matches Lua patterns by recursive backtracking and calls a supplied check while it works, so
 * that a long match can be stopped by a Lua error. Each library call fills a Match with borrowed
 * text pointers, then calls Restart and Run for one starting point after another. Run walks the
 * pattern in a loop and hands captures and repetitions to helpers that call Run again for the rest
 * of the pattern, so their success means that everything after them matched too. Captures pile up
 * in the Match and must be read after a success, before the next Restart drops them.
 */
#include "scripting/LuaPatterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <lua.hpp>

// Every function here may be unwound by a Lua error, so none holds an
// object with a destructor.

namespace kelda {

namespace {

constexpr char kEscape = '%';
// A pattern with none of these can be searched for as plain text, which NoSpecials decides for
// Find.
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// Nesting of the matcher's own calls, as Lua bounds it.
constexpr int kMaxDepth = 200;
// Steps of matching between two looks at the clock: well under a
// millisecond.
constexpr unsigned kStepsPerLook = 4096;

// Both marks are negative so that they cannot be mistaken for a real capture length, which is 0 or
// more.
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;

struct Match {
  // The text pointers are borrowed from Lua strings, which must stay on the stack or in an upvalue
  // for as long as the Match is used.
  const char* subject;
  const char* subjectEnd;
  const char* patternEnd;
  lua_State* L;
  lua_CFunction check;
  // Counts entries to Run across all the starting points of a call. Restart leaves it alone, since
  // many short attempts must add up to a look at the clock just as one long attempt does.
  unsigned steps;
  // Nested calls of Run still allowed. It counts down from kMaxDepth.
  int depth;
  int level;
  struct {
    // Where the capture begins. The length is a byte count, or kUnfinished while its ')' has not
    // been reached, or kPosition for "()".
    const char* start;
    std::ptrdiff_t length;
  } capture[kMaxCaptures];
};

// The ctype functions take values of unsigned char, so a byte above 127 must not reach them as a
// negative char.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

void Prepare(Match& m, lua_State* L, lua_CFunction check, const char* s, std::size_t ls, const char* p,
             std::size_t lp) {
  m.L = L;
  m.check = check;
  m.steps = 0;
  m.subject = s;
  m.subjectEnd = s + ls;
  m.patternEnd = p + lp;
}

// Must come before every fresh attempt: a success leaves its captures behind in level, and the
// next attempt would add to them.
void Restart(Match& m) {
  m.level = 0;
  m.depth = kMaxDepth;
}

// Turns the digit of a back reference into an index: '1' gives 0. '0' gives -1 and is refused, as
// is a capture that is not open yet or not closed yet, so "(a%1)" raises an error.
int CaptureIndex(Match& m, int digit) {
  const int index = digit - '1';
  if (index < 0 || index >= m.level || m.capture[index].length == kUnfinished) {
    return luaL_error(m.L, "invalid capture index %%%d", index + 1);
  }
  return index;
}

// A ')' closes the innermost capture still open, hence the search from the top down. Position
// captures carry kPosition and are passed over.
int OpenCapture(Match& m) {
  for (int level = m.level - 1; level >= 0; --level) {
    if (m.capture[level].length == kUnfinished) return level;
  }
  return luaL_error(m.L, "invalid pattern capture");
}

// One past the single-character class at `p`.
const char* ClassEnd(Match& m, const char* p) {
  switch (*p++) {
    case kEscape:
      if (p == m.patternEnd) luaL_error(m.L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      // The loop below takes one character before it first looks for ']', so a ']' straight after
      // "[" or "[^" belongs to the set: "[]a]" holds ']' and 'a'.
      if (*p == '^') p++;
      do {
        if (p == m.patternEnd) luaL_error(m.L, "malformed pattern (missing ']')");
        if (*(p++) == kEscape && p < m.patternEnd) p++;
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

bool InClass(int c, int cl) {
  bool in;
  switch (std::tolower(cl)) {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'g': in = std::isgraph(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    case 'z': in = c == 0; break;  // Lua still reads the NUL class of old
    // Any other character after '%' stands for itself, so "%." matches a dot and nothing else.
    default: return cl == c;
  }
  // An upper-case letter turns the class round: for "%D" and 'x', isdigit is false and the result
  // is true.
  return std::isupper(cl) ? !in : in;
}

// `p` at the '[' of a set whose ']' is at `last`.
bool InSet(int c, const char* p, const char* last) {
  bool wanted = true;
  if (*(p + 1) == '^') {
    wanted = false;
    p++;
  }
  while (++p < last) {
    if (*p == kEscape) {
      p++;
      if (InClass(c, Byte(*p))) return wanted;
    } else if (*(p + 1) == '-' && p + 2 < last) {
      p += 2;
      if (Byte(*(p - 2)) <= c && c <= Byte(*p)) return wanted;
    } else if (Byte(*p) == c) {
      return wanted;
    }
  }
  return !wanted;
}

bool Single(Match& m, const char* s, const char* p, const char* ep) {
  // At the end of the subject no single character matches, not even '.', and this keeps the read
  // below inside the text.
  if (s >= m.subjectEnd) return false;
  const int c = Byte(*s);
  switch (*p) {
    case '.': return true;
    case kEscape: return InClass(c, Byte(*(p + 1)));
    case '[': return InSet(c, p, ep - 1);
    default: return Byte(*p) == c;
  }
}

const char* Run(Match& m, const char* s, const char* p);

// Matches "%bxy" with `p` at the x. It counts nesting in one pass without backtracking: for "%b()"
// on "(a(b)c)d" the depth goes 1, 2, 1, 0 and the result is one past the seventh character.
const char* Balance(Match& m, const char* s, const char* p) {
  if (p >= m.patternEnd - 1) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
  if (s >= m.subjectEnd || *s != *p) return nullptr;
  const char open = *p;
  const char close = *(p + 1);
  int depth = 1;
  while (++s < m.subjectEnd) {
    // The closing character is tested first, so when both are the same, as in "%b||", the second
    // one ends the match instead of nesting.
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      depth++;
    }
  }
  return nullptr;
}

// Takes as many characters as it can, then gives them back one at a time until the rest of the
// pattern matches. For "a*ab" on "aaab" it counts 3, fails with the rest at offset 3, and succeeds
// at offset 2.
const char* MostRepeats(Match& m, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t count = 0;
  while (Single(m, s + count, p, ep)) count++;
  for (; count >= 0; --count) {
    if (const char* end = Run(m, s + count, ep + 1)) return end;
  }
  return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails, so the
// shortest repetition wins.
const char* FewestRepeats(Match& m, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* end = Run(m, s, ep + 1)) return end;
    if (!Single(m, s, p, ep)) return nullptr;
    s++;
  }
}

const char* StartCapture(Match& m, const char* s, const char* p, std::ptrdiff_t what) {
  if (m.level >= kMaxCaptures) luaL_error(m.L, "too many captures");
  m.capture[m.level].start = s;
  m.capture[m.level].length = what;
  m.level++;
  const char* end = Run(m, s, p);
  // Undone on failure, so that the caller can try another way with the captures as they were
  // before.
  if (end == nullptr) m.level--;
  return end;
}

const char* EndCapture(Match& m, const char* s, const char* p) {
  const int level = OpenCapture(m);
  m.capture[level].length = s - m.capture[level].start;
  const char* end = Run(m, s, p);
  // The capture is open again after a failure, because a repetition inside it may retry and reach
  // this ')' at another place.
  if (end == nullptr) m.capture[level].length = kUnfinished;
  return end;
}

const char* SameAsCapture(Match& m, const char* s, int digit) {
  const int index = CaptureIndex(m, digit);
  // A position capture's length of -2 becomes a huge unsigned number here, so the comparison below
  // fails and a back reference to one does not match.
  const auto length = static_cast<std::size_t>(m.capture[index].length);
  if (static_cast<std::size_t>(m.subjectEnd - s) >= length && std::memcmp(m.capture[index].start, s, length) == 0) {
    return s + length;
  }
  return nullptr;
}

// Where the pattern from `p` matches the subject from `s` to; nothing when
// it does not.
const char* Run(Match& m, const char* s, const char* p) {
  // Only captures and repetitions nest; plain characters are taken by the loop below. The count is
  // given back at `done`, and after an error the Match is not used again without a Restart.
  if (m.depth-- == 0) luaL_error(m.L, "pattern too complex");
  // The check either returns or raises a Lua error straight through all the nested calls.
  if (++m.steps % kStepsPerLook == 0) m.check(m.L);
  while (p != m.patternEnd) {
    switch (*p) {
      case '(':
        s = *(p + 1) == ')' ? StartCapture(m, s, p + 2, kPosition) : StartCapture(m, s, p + 1, kUnfinished);
        goto done;
      case ')':
        s = EndCapture(m, s, p + 1);
        goto done;
      case '$':
        // A '$' is an anchor only as the last character of the pattern; elsewhere it falls through
        // and matches itself.
        if (p + 1 != m.patternEnd) break;
        s = s == m.subjectEnd ? s : nullptr;
        goto done;
      case kEscape:
        switch (*(p + 1)) {
          case 'b':
            s = Balance(m, s, p + 2);
            if (s == nullptr) goto done;
            p += 4;
            continue;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
            const char* ep = ClassEnd(m, p);
            // The subject counts as having a NUL before its start and after its end. "%f[%w]"
            // therefore matches before the first letter of "the", where the character before is 0,
            // and it consumes nothing.
            const int before = s == m.subject ? 0 : Byte(*(s - 1));
            const int at = s < m.subjectEnd ? Byte(*s) : 0;
            if (!InSet(before, p, ep - 1) && InSet(at, p, ep - 1)) {
              p = ep;
              continue;
            }
            s = nullptr;
            goto done;
          }
          case '0': case '1': case '2': case '3': case '4':
          case '5': case '6': case '7': case '8': case '9':
            s = SameAsCapture(m, s, Byte(*(p + 1)));
            if (s == nullptr) goto done;
            p += 2;
            continue;
          default:
            break;
        }
        break;
      default:
        break;
    }
    // A single-character class, perhaps with a repetition after it.
    const char* ep = ClassEnd(m, p);
    if (!Single(m, s, p, ep)) {
      // These three allow no occurrence at all, so the pattern goes on after them with the subject
      // where it is. At the end of the pattern `ep` points at the NUL that ends a Lua string.
      if (*ep == '*' || *ep == '?' || *ep == '-') {
        p = ep + 1;
        continue;
      }
      s = nullptr;
      goto done;
    }
    switch (*ep) {
      case '?': {
        // The match with the character is tried first, and the one without it only when the rest
        // then fails.
        if (const char* end = Run(m, s + 1, ep + 1)) {
          s = end;
          goto done;
        }
        p = ep + 1;
        continue;
      }
      case '+':
        // Single has already matched the one occurrence that '+' demands, so the repetition starts
        // after it.
        s = MostRepeats(m, s + 1, p, ep);
        goto done;
      case '*':
        s = MostRepeats(m, s, p, ep);
        goto done;
      case '-':
        s = FewestRepeats(m, s, p, ep);
        goto done;
      default:
        s++;
        p = ep;
        continue;
    }
  }
done:
  m.depth++;
  return s;
}

// Capture `i` (the whole match when there are none), pushed when it is a
// position; its length, or kPosition.
std::ptrdiff_t GetCapture(Match& m, int i, const char* s, const char* e, const char** text) {
  if (i >= m.level) {
    // With no captures in the pattern, index 0 means the whole match, which is why "%1" works in a
    // replacement for a pattern without parentheses.
    if (i != 0) luaL_error(m.L, "invalid capture index %%%d", i + 1);
    *text = s;
    return e - s;
  }
  const std::ptrdiff_t length = m.capture[i].length;
  *text = m.capture[i].start;
  if (length == kUnfinished) luaL_error(m.L, "unfinished capture");
  // The position is left on the stack, and the caller must return it or add it to its buffer.
  if (length == kPosition) lua_pushinteger(m.L, (m.capture[i].start - m.subject) + 1);
  return length;
}

void PushCapture(Match& m, int i, const char* s, const char* e) {
  const char* text = nullptr;
  const std::ptrdiff_t length = GetCapture(m, i, s, e, &text);
  if (length != kPosition) lua_pushlstring(m.L, text, static_cast<std::size_t>(length));
}

int PushCaptures(Match& m, const char* s, const char* e) {
  // Find passes null for `s`: it returns the two positions itself and wants no whole match when
  // the pattern has no captures.
  const int count = (m.level == 0 && s != nullptr) ? 1 : m.level;
  luaL_checkstack(m.L, count, "too many captures");
  for (int i = 0; i < count; i++) PushCapture(m, i, s, e);
  return count;
}

// A position from 1 (negative from the end) as an offset from 0.
std::size_t Start(lua_Integer position, std::size_t length) {
  if (position > 0) return static_cast<std::size_t>(position) - 1;
  if (position == 0) return 0;
  if (position < -static_cast<lua_Integer>(length)) return 0;
  return length - static_cast<std::size_t>(-position);
}

bool NoSpecials(const char* p, std::size_t length) {
  std::size_t at = 0;
  // strpbrk stops at a NUL, so a pattern with NULs inside is searched piece by piece. The empty
  // pattern takes one round.
  do {
    if (std::strpbrk(p + at, kSpecials) != nullptr) return false;
    at += std::strlen(p + at) + 1;  // past a NUL inside the pattern
  } while (at <= length);
  return true;
}

const char* FindPlain(const char* s, std::size_t ls, const char* p, std::size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  // The last place where the whole pattern still fits. memchr looks no further, so memcmp stays
  // within the subject.
  const char* last = s + (ls - lp);
  for (const char* at = s; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, *p, static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return nullptr;
    if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
  }
  return nullptr;
}

// The check is upvalue 1 of the functions that OpenBoundedPatterns registers. NextMatch holds the
// subject there and must use the check stored in its Match.
lua_CFunction CheckOf(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(1)); }

int FindOrMatch(lua_State* L, bool find) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = Start(luaL_optinteger(L, 3, 1), ls);
  // An offset equal to the length is allowed: an empty match at the very end is a valid result.
  if (init > ls) {
    lua_pushnil(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
    if (const char* at = FindPlain(s + init, ls - init, p, lp)) {
      lua_pushinteger(L, (at - s) + 1);
      // An offset one past the end from 0 is the last character's position from 1: "ll" in "hello"
      // is at offset 2, which gives 3 and 4.
      lua_pushinteger(L, static_cast<lua_Integer>((at - s) + lp));
      return 2;
    }
  } else {
    Match m;
    const char* from = s + init;
    const bool anchored = *p == '^';
    if (anchored) {
      p++;
      lp--;
    }
    Prepare(m, L, CheckOf(L), s, ls, p, lp);
    do {
      Restart(m);
      if (const char* end = Run(m, from, p)) {
        if (find) {
          lua_pushinteger(L, (from - s) + 1);
          lua_pushinteger(L, end - s);
          return PushCaptures(m, nullptr, nullptr) + 2;
        }
        return PushCaptures(m, from, end);
      }
    } while (from++ < m.subjectEnd && !anchored);
  }
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int MatchFirst(lua_State* L) { return FindOrMatch(L, false); }

struct Iteration {
  const char* from;
  const char* pattern;
  // The end of the previous match. A match ending there again is passed over, otherwise an empty
  // match would be returned for ever.
  const char* lastMatch;
  Match m;
};

// The step of a gmatch loop; upvalues: the subject, the pattern, the
// iteration and the check.
int NextMatch(lua_State* L) {
  auto* it = static_cast<Iteration*>(lua_touserdata(L, lua_upvalueindex(3)));
  it->m.L = L;  // the loop may go on in another coroutine
  for (const char* from = it->from; from <= it->m.subjectEnd; from++) {
    Restart(it->m);
    const char* end = Run(it->m, from, it->pattern);
    if (end != nullptr && end != it->lastMatch) {
      it->from = it->lastMatch = end;
      return PushCaptures(it->m, from, end);
    }
  }
  return 0;
}

// Pattern and subject go in as they are: a leading '^' is no anchor here, and Run matches it as a
// plain character.
int Gmatch(lua_State* L) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = Start(luaL_optinteger(L, 3, 1), ls);
  // Drops the optional start, so that the subject and the pattern are followed directly by the
  // iteration and the check, the four values the closure takes.
  lua_settop(L, 2);
  auto* it = static_cast<Iteration*>(lua_newuserdatauv(L, sizeof(Iteration), 0));
  // One past the end makes the first step's loop stop at once, and the iteration yields nothing.
  if (init > ls) init = ls + 1;
  Prepare(it->m, L, CheckOf(L), s, ls, p, lp);
  it->from = s + init;
  it->pattern = p;
  it->lastMatch = nullptr;
  lua_pushvalue(L, lua_upvalueindex(1));
  // As upvalues, the two strings stay alive for the pointers kept in the iteration.
  lua_pushcclosure(L, NextMatch, 4);
  return 1;
}

void AddReplacement(Match& m, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = m.L;
  std::size_t length = 0;
  const char* text = lua_tolstring(L, 3, &length);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(text, kEscape, length))) != nullptr) {
    luaL_addlstring(b, text, static_cast<std::size_t>(p - text));
    p++;
    // A '%' at the end of the replacement meets the string's closing NUL here and so ends in the
    // error below.
    if (*p == kEscape) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    } else if (std::isdigit(Byte(*p))) {
      const char* capture = nullptr;
      const std::ptrdiff_t captured = GetCapture(m, *p - '1', s, e, &capture);
      if (captured == kPosition) {
        luaL_addvalue(b);
      } else {
        luaL_addlstring(b, capture, static_cast<std::size_t>(captured));
      }
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kEscape);
    }
    length -= static_cast<std::size_t>(p + 1 - text);
    text = p + 1;
  }
  luaL_addlstring(b, text, length);
}

// Adds what replaces the match; false when the match stays as it was.
bool AddValue(Match& m, luaL_Buffer* b, const char* s, const char* e, int replacement) {
  lua_State* L = m.L;
  switch (replacement) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int count = PushCaptures(m, s, e);
      lua_call(L, count, 1);
      break;
    }
    case LUA_TTABLE:
      PushCapture(m, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      AddReplacement(m, b, s, e);
      return true;
  }
  // nil or false from the function or the table keeps the matched text.
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return true;
}

int Gsub(lua_State* L) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastMatch = nullptr;
  const int replacement = lua_type(L, 3);
  // Enough for one match at every offset, the end included.
  const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
  const bool anchored = *p == '^';
  luaL_argexpected(L, replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                          replacement == LUA_TTABLE,
                   3, "string/function/table");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (anchored) {
    p++;
    lp--;
  }
  Match m;
  Prepare(m, L, CheckOf(L), s, ls, p, lp);
  lua_Integer count = 0;
  bool changed = false;
  while (count < most) {
    Restart(m);
    const char* end = Run(m, s, p);
    // A match ending where the last one did is not counted: "%w*" on "abc" replaces once, and the
    // empty match at the end is passed over.
    if (end != nullptr && end != lastMatch) {
      count++;
      changed = AddValue(m, &b, s, end, replacement) || changed;
      s = lastMatch = end;
    } else if (s < m.subjectEnd) {
      luaL_addchar(&b, *s++);
    } else {
      break;
    }
    if (anchored) break;
  }
  if (!changed) {
    // With nothing replaced the argument itself is returned, and the buffer's copy is dropped.
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, s, static_cast<std::size_t>(m.subjectEnd - s));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, count);
  return 2;
}

}  // namespace

void OpenBoundedPatterns(lua_State* L, int (*check)(lua_State* L)) {
  const luaL_Reg functions[] = {
      {"find", Find}, {"match", MatchFirst}, {"gmatch", Gmatch}, {"gsub", Gsub}, {nullptr, nullptr}};
  // luaL_setfuncs gives the check to each function as its upvalue and pops it, leaving the string
  // table on top as before.
  lua_pushcfunction(L, check);
  luaL_setfuncs(L, functions, 1);
}

}  // namespace kelda
