// The physical floor of a census of a WAD: read the header, the directory and every THINGS,
// LINEDEFS and SECTORS lump once, with large reads, and nothing else. Whatever the programs
// do beyond this is their own cost.
//
//   floor WAD
//
// Prints the lumps and bytes read, a checksum of them (so the reads cannot be left out) and
// the time taken.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 16;  // the block size of the programs' own reads

// Reads [offset, offset + size) of the file, clipped at its end, into the buffer block by
// block; returns the bytes read and folds them into the checksum.
std::uint64_t readRange(int fd, std::uint64_t fileSize, std::uint64_t offset, std::uint64_t size,
                        std::vector<std::uint8_t>& buffer, std::uint64_t& checksum) {
  if (offset >= fileSize) return 0;
  std::uint64_t end = std::min(fileSize, offset + size);
  std::uint64_t done = 0;
  while (offset < end) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - offset));
    const ssize_t got = pread(fd, buffer.data(), want, static_cast<off_t>(offset));
    if (got <= 0) break;
    // Folding whole words keeps the checksum far cheaper than the reads.
    std::size_t i = 0;
    for (; i + 8 <= static_cast<std::size_t>(got); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, buffer.data() + i, 8);
      checksum ^= word;
    }
    for (; i < static_cast<std::size_t>(got); ++i) checksum += buffer[i];
    offset += static_cast<std::uint64_t>(got);
    done += static_cast<std::uint64_t>(got);
  }
  return done;
}

std::uint32_t get4(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor WAD\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);
  std::vector<std::uint8_t> buffer(kBlock);
  std::uint64_t checksum = 0;

  std::uint8_t header[12] = {};
  if (pread(fd, header, sizeof header, 0) < 12) {
    std::fprintf(stderr, "floor: %s is shorter than a WAD header\n", argv[1]);
    return 1;
  }
  const std::uint64_t count = get4(header + 4);
  const std::uint64_t directoryOffset = get4(header + 8);

  // The directory in blocks of whole entries; each block's lumps are read before the next.
  std::uint64_t lumps = 0;
  std::uint64_t things = 0, linedefs = 0, sectors = 0, rejects = 0;
  std::uint64_t bytes = 12;
  std::vector<std::uint8_t> entries(kBlock);
  for (std::uint64_t first = 0; first < count;) {
    const std::uint64_t n = std::min<std::uint64_t>(count - first, kBlock / 16);
    const std::uint64_t at = directoryOffset + 16 * first;
    if (at >= fileSize) break;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(16 * n, fileSize - at));
    const ssize_t got = pread(fd, entries.data(), want, static_cast<off_t>(at));
    if (got <= 0) break;
    bytes += static_cast<std::uint64_t>(got);
    const std::uint64_t whole = static_cast<std::uint64_t>(got) / 16;
    for (std::uint64_t i = 0; i < whole; ++i) {
      const std::uint8_t* e = entries.data() + 16 * i;
      const char* name = reinterpret_cast<const char*>(e + 8);
      // The lumps that the walk dispatches, matched as it matches them.
      const bool isThings = std::memcmp(name, "THINGS", 6) == 0;
      const bool isLinedefs = std::memcmp(name, "LINEDEFS", 8) == 0;
      const bool isSectors = std::memcmp(name, "SECTORS", 7) == 0;
      things += isThings;
      linedefs += isLinedefs;
      sectors += isSectors;
      rejects += std::memcmp(name, "REJECT", 6) == 0;
      if (isThings || isLinedefs || isSectors) {
        bytes += readRange(fd, fileSize, get4(e), get4(e + 4), buffer, checksum);
        ++lumps;
      }
    }
    first += std::max<std::uint64_t>(whole, 1);
  }
  close(fd);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The counts of the four dispatched names tell a script how many pauses the viewer makes.
  std::printf(
      "floor: %llu lumps, %llu bytes read, checksum %016llx, %.4f s; THINGS %llu LINEDEFS %llu "
      "REJECT %llu SECTORS %llu\n",
      static_cast<unsigned long long>(lumps), static_cast<unsigned long long>(bytes),
      static_cast<unsigned long long>(checksum), seconds, static_cast<unsigned long long>(things),
      static_cast<unsigned long long>(linedefs), static_cast<unsigned long long>(rejects),
      static_cast<unsigned long long>(sectors));
  return 0;
}
