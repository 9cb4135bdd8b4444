// Builds the hostile WAD of the benchmark: one large lump of THINGS records and a directory
// of many THINGS, LINEDEFS and SECTORS entries that all point at it, the whole file about
// 1 MB. Counting every entry afresh costs entries x lump size; the programs count the bytes
// once and report every entry.
//
//   make_repeated OUT.WAD [shifted]
//
// With "shifted", the entries are all THINGS, each one record further into the lump than
// the one before (and as much shorter), so that no two share a range: the memo of exact
// repeats misses every one.
//
// Prints the number of entries of each kind and the size written.

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr std::uint32_t kThings = 90'000;  // 900,000 bytes of records
constexpr std::uint32_t kEntries = 6'000;  // 96,000 bytes of directory

void put2(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put4(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  const bool shifted = argc == 3 && std::strcmp(argv[2], "shifted") == 0;
  if (argc != 2 && !shifted) {
    std::cerr << "usage: make_repeated OUT.WAD [shifted]\n";
    return 2;
  }
  // Thing types that the tallies count, with every skill and multiplayer flag byte in turn.
  constexpr std::array<std::uint32_t, 8> kTypes{1, 11, 66, 2005, 81, 85, 80, 7};
  const std::uint32_t lumpSize = 10 * kThings;
  const std::uint32_t directory = 12 + lumpSize;
  std::vector<std::uint8_t> wad(directory + 16 * std::size_t{kEntries}, 0);
  std::memcpy(wad.data(), "PWAD", 4);
  put4(wad, 4, kEntries);
  put4(wad, 8, directory);
  for (std::uint32_t i = 0; i < kThings; ++i) {
    const std::size_t at = 12 + 10 * std::size_t{i};
    put2(wad, at + 6, kTypes[i % kTypes.size()]);
    wad[at + 8] = static_cast<std::uint8_t>(i % 32);
  }
  constexpr std::array<const char*, 3> kNames{"THINGS", "LINEDEFS", "SECTORS"};
  std::array<std::uint32_t, 3> counts{};
  for (std::uint32_t e = 0; e < kEntries; ++e) {
    const std::size_t at = directory + 16 * std::size_t{e};
    const std::uint32_t skip = shifted ? 10 * e : 0;
    put4(wad, at, 12 + skip);
    put4(wad, at + 4, lumpSize - skip);
    const std::size_t kind = shifted ? 0 : e % kNames.size();
    std::memcpy(wad.data() + at + 8, kNames[kind], std::strlen(kNames[kind]));
    ++counts[kind];
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(wad.data()), static_cast<std::streamsize>(wad.size()));
  if (!out) {
    std::cerr << "make_repeated: cannot write " << argv[1] << "\n";
    return 1;
  }
  std::cout << "THINGS " << counts[0] << " LINEDEFS " << counts[1] << " SECTORS " << counts[2]
            << " bytes " << wad.size() << "\n";
  return 0;
}
