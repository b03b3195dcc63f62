#pragma once
// Our own profile-file functions: reading and writing keys of an INI file the
// way the settings store expects of them.
//
//  - Section and key names match without regard to letter case, and blanks
//    and tabs around a name never count, on every path; the first section or
//    key of a name wins when a file repeats one.
//  - A value is the text after the first "=", with blanks and tabs removed at
//    both ends and one pair of surrounding single or double quotes removed.
//  - Lines starting with ";" are comments; lines without "=" are kept but
//    hold no key.
//  - A write replaces the key's line, or adds the key after the last key of
//    its section, or adds the section at the end, creating the file when
//    needed. Every other line stays exactly as it was, line ends included.
//  - The file is written whole to a temporary file beside it and renamed over
//    it, so a crash never leaves half a file. A file without write permission
//    is never written: the write is refused.
//  - Only a regular file within the size bound of files/RegularFiles is
//    read. One that is there but cannot be read (a FIFO, a link to a device,
//    a huge file) reads as holding no keys and is never written, so that
//    nothing hangs and no write replaces it with the little known of it.
//  - Text that could add lines, keys or sections is never written as it is:
//    CR, LF and NUL in a value become blanks; a section or key name holding
//    CR, LF, NUL, "=", "[" or "]" (or a key starting with ";") is refused.
//
// The program reads hundreds of settings at start and one at each alias or
// variable use, so a file is parsed once and the parse is kept until the file
// changes: each call only looks at the file's time stamps, size and identity.
// A file changed less than kSettleTime before it was read could change again
// without its time stamps showing it (they advance in coarse steps), so until
// then every call reads the file again and parses it anew only if its text
// differs.
//
// Read by the settings store, a file is looked at on disk at most once for
// each turn of the window's events (LookOncePerTurn): a burst of lines or a
// run of commands reads a setting at every line or command, and a look (a
// stat, or while the file is young a read) for each would cost more than
// the line. What another program changed is seen from the next turn on, as
// the player can tell no difference. A write always looks first, so that it
// goes onto the file as it stands.
//
// Writes can be held: a trigger may set a variable on every line of a burst,
// and one whole-file write each would cost far more than the line. While a
// hold is on, a write that the file would take (a storable name, a readable
// file that may be replaced) is kept in memory and read back at once as if
// it were in the file, and the file is looked at on disk only at its first
// use in the hold; when the last hold ends, everything held goes into the
// file as it then stands on disk, in one whole-file write, as the writes one
// by one would have left it. What is held when the program ends, by
// std::exit too, is written on the way out. A held write the file cannot
// take when it is written is kept, still read back, and tried again at the
// end of the next hold and at the next write.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelda {
class EventTurns;
}

namespace kelda::profile {

inline constexpr std::chrono::seconds kSettleTime{2};

class ProfileFiles {
 public:
  ProfileFiles();
  ~ProfileFiles();
  ProfileFiles(const ProfileFiles&) = delete;
  ProfileFiles& operator=(const ProfileFiles&) = delete;

  // Reads `key` of `section` into `out`, at most bufferSize - 1 characters
  // (the last place of the caller's buffer holds the terminating NUL). A
  // missing file, section or key gives `defaultText`. Returns the number of
  // characters placed in `out`.
  std::size_t GetString(const std::string& section, const std::string& key,
                        const std::string& defaultText, std::string& out, std::size_t bufferSize,
                        const std::string& file);

  // The names of every key of `section`, each followed by one NUL, in file
  // order, then one more NUL. Only whole names that fit in bufferSize go in.
  // Returns the count of characters without that last NUL.
  std::size_t GetKeyNames(const std::string& section, std::string& out, std::size_t bufferSize,
                          const std::string& file);

  // Writes `value` under `key` of `section`. Returns false when nothing was
  // written (a refused name, a read-only or unreadable file, or one that
  // could not be written).
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);

  // Takes `key` of `section` out of the file, its line and all; true when it
  // is not there afterwards. Refused as WriteString refuses.
  bool DeleteKey(const std::string& section, const std::string& key, const std::string& file);

  // Holds nest; ReleaseWrites ending the last one writes what is held, and
  // is false when a file could not take it.
  void HoldWrites() {
    if (holds_++ == 0) ++hold_;
  }
  bool ReleaseWrites();
  // Writes what is held now, hold or not; false when a file could not take it.
  bool Flush();
  bool HasHeldWrites() const;
  // Whether the last time held writes were written, a file could not take them.
  bool WritingFails() const { return writingFails_; }

  // What a file says again, which only its first saying counts for: a
  // section named again (none of its keys is ever read), or a key named again
  // within the first section of its name. In file order.
  struct Repeat {
    std::string section;   // as written where it is said again
    std::string key;       // empty for a section
    std::size_t line = 0;  // counted from 1
    bool operator==(const Repeat&) const = default;
  };
  std::vector<Repeat> Repeats(const std::string& file);

  // From now on a file is looked at on disk at most once a turn of the
  // event loop (there must be one); until then, at every call.
  void LookOncePerTurn();

  // How many times a file has been looked at on disk (its stamp taken), its
  // text read from disk, and written.
  std::size_t DiskLooks() const { return diskLooks_; }
  std::size_t FileReads() const { return fileReads_; }
  std::size_t FileWrites() const { return fileWrites_; }

 private:
  class File;
  // The file as it stands, looked at on disk unless it was this turn (or
  // this hold) and `look` is not Look::Always.
  enum class Look { WhenDue, Always };
  File& Current(const std::string& path, Look look = Look::WhenDue);
  bool Replace(const std::string& path, File& file, std::string text);
  bool FlushFile(const std::string& path);

  std::unordered_map<std::string, std::unique_ptr<File>> files_;
  // The event loop's turns, once LookOncePerTurn has been asked.
  std::unique_ptr<EventTurns> turns_;
  std::size_t diskLooks_ = 0;
  std::size_t fileReads_ = 0;
  std::size_t fileWrites_ = 0;
  int holds_ = 0;
  std::uint64_t hold_ = 0;  // counts the holds, from 1; 0 for none
  bool writingFails_ = false;
};

}  // namespace kelda::profile
