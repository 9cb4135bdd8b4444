#pragma once
// Byte access to files on numbered channels, at 1-based positions, as the programs use it.
// Bytes past the end read as 0; writing past the end grows the file; nothing is truncated.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/files/file_system.h"

namespace common {

class Files {
 public:
  explicit Files(FileSystem& fileSystem);
  ~Files();

  void openFile(std::string_view name, int channel, Access access);
  std::uint64_t fileLength(int channel);
  // The bytes at positions position .. position + out.size() - 1; past the end as 0.
  void readBytesAt(int channel, std::uint64_t position, std::span<std::uint8_t> out);
  std::uint8_t readByteAt(int channel, std::uint64_t position);  // served from a buffer
  // Bytes read once, a lump's records: count of them (at most kBlockBytes) as readBytesAt
  // gives them, in the channel's own buffer rather than copied out. They are read into it,
  // however few, unless it holds them already, so no neighbouring bytes are read. The view
  // holds until the next operation on the channel.
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  std::span<const std::uint8_t> blockAt(int channel, std::uint64_t position, std::size_t count);
  void writeBytesAt(int channel, std::uint64_t position, std::span<const std::uint8_t> bytes);
  // The bytes with one write at the file's end as it stands at that moment, on a channel
  // opened for appending. A write cut short takes back the bytes it wrote while the file
  // still ends with them, so the file keeps every whole piece before (best effort: text that
  // another program appends in the moment between the check and the cut goes with them).
  // `pieceEnds` may name the ends of whole pieces inside the bytes (in rising order): a write
  // cut short then keeps the whole pieces it wrote and takes back only what follows them.
  void appendBytes(int channel, std::span<const std::uint8_t> bytes,
                   std::span<const std::size_t> pieceEnds = {});
  void closeFile(int channel);
  void closeAll();

  bool isOpen(int channel) const;
  FileIdentity identity(int channel) const;

 private:
  struct Channel;
  Channel& channel(int number, Operation operation);
  // The open channel of a number, or none (any number, in range or not).
  Channel* openChannel(int number) const;
  void read(int number, std::uint64_t position, std::span<std::uint8_t> out);
  // Every channel on the file just written forgets what its buffer holds and takes the
  // file's length as given (none: asked of the file again).
  void written(const FileIdentity& file, std::optional<std::uint64_t> length);
  FileSystem& fileSystem_;
  // Indexed by the channel's number, 1 to 255; every lump read and report write looks its
  // channel up. Numbers above the highest one opened were never used.
  std::array<std::unique_ptr<Channel>, 256> channels_;
  int highestOpened_ = 0;
};

}  // namespace common
