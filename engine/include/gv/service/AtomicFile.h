// A file that lands whole or not at all: written to a temporary file of its own beside the
// destination ("<path>.tmp-XXXXXX"), flushed to the disk, then renamed over it. A failure at
// any point removes the temporary file and keeps the reason; a destination that exists and
// is not a regular file (a device, a FIFO, a folder) is refused before anything is written
// and never renamed over. Logs nothing, so a worker thread may use it: the caller says why.
// The store, screen captures and the player's outputs write through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gv {

class AtomicFile {
 public:
  // Makes the temporary file; false (with error()) when it cannot be made or the
  // destination is no regular file.
  bool open(const std::string& destination);
  bool write(std::string_view bytes);
  // Flushes, closes and renames into place: true when the destination now holds every
  // byte written. `replace` false refuses a destination that appeared meanwhile.
  bool commit(bool replace = true);
  const std::string& error() const { return error_; }
  const std::string& destination() const { return destination_; }

  // The whole of `content` under `destination`; the reason when not.
  static std::optional<std::string> writeWhole(const std::string& destination,
                                               std::string_view content);

  // Removes the temporary files of this naming in `folder` (not its subfolders) left by a
  // writer that was killed, those last changed at least `minimumAge` seconds ago; the
  // number removed. Age 0 is only for a folder no one else writes in.
  static int removeStale(const std::string& folder, double minimumAge = 0);
  static bool isTemporaryName(std::string_view fileName);

  // A disk that fills: writes through this class fail with "No space left on device" once
  // `bytes` more have been written in total, in every thread; nullopt lifts it. For tests.
  static void simulateSpaceLeft(std::optional<size_t> bytes);

  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

 private:
  bool fail(int error, const char* what);
  void discard();

  std::string destination_;
  std::string temporary_;
  std::string error_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace gv
