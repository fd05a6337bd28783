#pragma once
// Whole-file reading, and replacing a file whole or not at all.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "QbosApi.h"

namespace os {

// The whole content of `file`; nullopt when it cannot be read.
QBOS_API std::optional<std::string> read_file(const std::filesystem::path& file);

// What read_regular_file found.
enum class RegularRead { ok, missing, not_regular, too_large, failed };

// Reads a store's file, which must be a regular file (a link is followed) of
// at most `limit` bytes. It is opened without waiting, so a FIFO never blocks,
// and checked before anything is read, so a device is never read from; a
// file that grows past `limit` while being read is too large. `bytes` holds
// the content only when the result is `ok`.
QBOS_API RegularRead read_regular_file(const std::filesystem::path& file, std::string& bytes,
                                       std::size_t limit);

// One version of a regular file: what tells that it was not changed since
// (every writer of a store's file puts a new file in place, a new inode).
struct FileStamp {
  std::uintmax_t device = 0, inode = 0, size = 0;
  long long modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file a path names (a link is followed), or of an
// open file; none for anything else or when it cannot be seen.
QBOS_API std::optional<FileStamp> file_stamp(const std::filesystem::path& file);
QBOS_API std::optional<FileStamp> file_stamp(std::FILE* open);

// A store's file opened for reading in pieces, as read_regular_file opens it:
// a regular file (a link is followed) of at most `limit` bytes, opened
// without waiting and checked before anything is read.
class QBOS_API RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // `ok` when the file is open for reading.
  RegularRead open(const std::filesystem::path& file, std::size_t limit);
  // Its size when opened.
  std::size_t size() const { return size_; }
  // Reads up to `count` bytes from `offset` into `into`: the number read,
  // fewer only at the end of the file; -1 on a read error.
  std::ptrdiff_t read_at(std::uintmax_t offset, char* into, std::size_t count);

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

// Keeps the file that `file` names (a link is followed) under a new name
// beside it, `<name>.damaged`, else `<name>.damaged-2`, `-3` ...: a second
// name of the same file where the file system allows, else a copy. The file
// at `file` is left as it was, so a later replacement of it leaves the kept
// one alone. A kept file that already holds the same (a second name of it, or
// the same bytes: a write after the last keeping failed) is not kept again.
// The kept file's path, or nullopt when it could not be kept.
QBOS_API std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& file);

// A user's file that a store reads and later replaces whole (settings, a
// library of the user's sections, remembered values). What the file held is
// never replaced with less:
//  - look() tells before anything is read whether the file may be read: it
//    is opened without waiting (a FIFO never blocks) and checked, nothing is
//    read from it. A file that is no regular file (a FIFO, a device, a
//    folder, a link to one of them) or larger than the limit is refused: it
//    is neither read nor written.
//  - damaged() tells that what was read cannot be used (malformed, cut
//    short, a root of another kind): before the first replacement the file
//    as it was is kept aside (keep_aside: `<name>.damaged` beside it).
//  - prepare_write(), before the store replaces the file, allows it only
//    when the file is not refused (looked at again: a file that became a
//    FIFO or a device since is not written into) and a damaged file was
//    kept aside.
// Each of these is said once per process: through `say` when the store has
// a message of its own for the user, and always as a notice (os/notice.h).
class QBOS_API StoreFile {
 public:
  enum class State { missing, readable, refused };
  enum class Event { refused, kept_aside, not_kept };
  // Called for an event not said before in this process; `kept` is the kept
  // file's path (kept_aside only).
  using Say = std::function<void(Event event, const std::filesystem::path& file,
                                 const std::filesystem::path& kept)>;

  // `what` names the file in notices ("scale settings file").
  StoreFile(std::filesystem::path file, std::string what, std::size_t limit = std::size_t(16) << 20,
            Say say = nullptr);

  const std::filesystem::path& path() const { return file_; }
  // Looks at the file again (see above); a refused file is said.
  State look();
  State state() const { return state_; }
  // What was read cannot be used; an empty file holds nothing to keep.
  void damaged();
  bool is_damaged() const { return damaged_; }
  // Before the store replaces the file itself: false when the file is
  // refused (looked at again) or is damaged and could not be kept aside.
  bool prepare_write();
  // Where the damaged file was kept (empty when it was not).
  const std::filesystem::path& kept() const { return kept_; }

 private:
  void say(Event event, const std::string& text);

  std::filesystem::path file_;
  std::string what_;
  std::size_t limit_;
  Say say_;
  State state_ = State::missing;
  bool damaged_ = false;
  std::filesystem::path kept_;
};

class AtomicFile;

// What a write does with a symbolic link, a device or a FIFO standing at the
// target's name.
enum class Existing {
  // A user's file: a link leads to the file replaced, a device or a FIFO is
  // written into.
  follow,
  // A file of the program's own folder: whatever stands at the name (but a
  // folder) is replaced by the new file, never written through.
  replace,
};

// Commits several files all or none as far as the file system allows: every
// one is finished first, then they are put in place last to first, so the
// first changes only when all the others have. On failure `*failed` (when
// given) gets the index of the file that failed and every file not yet in
// place is discarded.
QBOS_API bool commit_together(std::span<AtomicFile> files, std::size_t* failed = nullptr);

// A file being written to replace `target` whole or not at all.
//
// The bytes go to a new temporary file beside the target (a unique hidden
// name in the same folder, `.<name>.tmp<pid>-<n>`, created exclusively and
// locked while this object holds it), which is renamed over the target by
// commit() only when every write, the flush, the sync and the close
// succeeded; a reader sees either the old or the new content, and a failed or
// abandoned write leaves the old file whole and no temporary file behind.
// A writer killed meanwhile leaves its temporary file; the next write of the
// same target removes those whose writer is gone (see
// remove_abandoned_temporaries).
//  - A symbolic link stays a link: the file it finally leads to is replaced
//    (made when the link dangles).
//  - An existing file's permission bits (set-id bits aside) and, where
//    allowed, its owner are kept; a new file gets 0644 less the umask.
//  - A target that exists but is no regular file (a device, a FIFO) is never
//    replaced: the bytes are written into it directly, every step checked;
//    discard() cannot take back what already reached it.
//  - A folder as target, or a missing folder, fails to open.
// Existing::replace puts a new file in place of a link, device or FIFO.
class QBOS_API AtomicFile {
 public:
  AtomicFile() = default;
  explicit AtomicFile(const std::filesystem::path& target, Existing existing = Existing::follow);
  ~AtomicFile();  // discards what was not committed
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // True from a successful open until finish(), commit() or discard().
  bool is_open() const { return file_ != nullptr; }
  // The stream to write through (null when not open). A write through it
  // that failed, checked or not, makes finish() and commit() fail.
  std::FILE* stream() const { return file_; }
  // Writes `bytes`; false (and the file is then failed) when not all went out.
  bool write(std::string_view bytes);
  // Writes out what is buffered, syncs and closes the file, without putting
  // it in place yet; false when any step failed (the file is then discarded).
  bool finish();
  // finish(), then the temporary file replaces the target. False when
  // anything failed; the target is then as it was.
  bool commit();
  // Closes and removes the temporary file; the target is left as it was.
  void discard();
  // The errno of the first failure (0 when none).
  int error() const { return error_; }
  // The temporary file until it is put in place or discarded (empty then,
  // and when the bytes go straight into a device or FIFO).
  const std::filesystem::path& temp_path() const { return temp_; }
  // The file replaced: the target, or the final target of its links.
  const std::filesystem::path& target() const { return target_; }

 private:
  friend bool commit_together(std::span<AtomicFile> files, std::size_t* failed);
  bool place();
  void fail(int error);
  void unlock();

  std::filesystem::path target_;  // the file replaced: the link's final target
  std::filesystem::path temp_;    // empty when written in place
  std::FILE* file_ = nullptr;
  // A second descriptor of the temporary file that holds its lock from its
  // making until it is put in place or removed (the stream's closes first).
  int lock_ = -1;
  bool finished_ = false;
  int error_ = 0;
};

// Removes the temporary files that earlier writes of `target` (the file
// itself, not a link to it) left beside it when they were killed: regular files named exactly
// `.<name>.tmp<pid>-<n>` for that target whose writer's process is gone and
// which no writer holds locked. A name whose process id runs (a live writer,
// or another process that now has the id) is kept; a link is never followed;
// nothing of another name is touched. AtomicFile does it before each write.
// The number of files removed.
QBOS_API std::size_t remove_abandoned_temporaries(const std::filesystem::path& target);

// Replaces `file` with `bytes` through an AtomicFile. False on failure (the
// old file stays).
QBOS_API bool write_file(const std::filesystem::path& file, std::string_view bytes,
                         Existing existing = Existing::follow);

}  // namespace os
