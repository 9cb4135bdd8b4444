// Builds the benchmark WAD: the maps of the given WADs, repeated until the data reaches
// about 180 MB times the scale, each under a marker name of its own (MAP01 .. MAP99, then
// E1M1, E2M1, .. E9M1, E1M2, ..), with a correct directory at the end.
//
//   make_wad OUT.WAD SCALE INPUT...      an INPUT is a WAD file or a folder of them
//
// Prints the number of maps and lumps and the size written.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts lump data only, since the header and the directory are left out of the comparison; a
// scale of 0.5 aims at 90,000,000 bytes.
constexpr std::uint64_t kBytesPerScale = 180'000'000;

struct Lump {
  std::array<char, 8> name{};
  Bytes data;
};

// One map as collected from an input. Its old marker name is dropped because each copy written out
// gets a fresh one.
struct Map {
  std::vector<Lump> lumps;  // the lumps behind the marker, the marker itself not included
  // Sum of the lump sizes; main discards maps where this stays 0.
  std::uint64_t bytes = 0;
};

// Reads a little-endian value without a bounds check, so the caller must make sure that at + 3
// lies inside the bytes.
std::uint32_t get4(const Bytes& bytes, std::uint64_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void put4(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A name of the full eight characters, such as LINEDEFS, has no terminating zero in its field, so
// the length is capped at 8.
std::string nameText(const std::array<char, 8>& name) {
  return std::string(name.data(), strnlen(name.data(), name.size()));
}

// Accepts exactly ExMy with single digits, or MAP with two digits; the match is case-sensitive.
bool isMarker(const std::string& name) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.size() == 4 && name[0] == 'E' && digit(name[1]) && name[2] == 'M' && digit(name[3]))
    return true;
  return name.size() == 5 && name.compare(0, 3, "MAP") == 0 && digit(name[3]) && digit(name[4]);
}

bool isMapLump(const std::string& name) {
  static const char* const kNames[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                       "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                       "REJECT", "BLOCKMAP", "BEHAVIOR"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return name == n; });
}

// The maps of one WAD; lumps that lie outside the file are skipped with a warning.
std::vector<Map> mapsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Map> maps;
  // A file that could not be read arrives here empty and also yields no maps, without a message.
  if (bytes.size() < 12) return maps;
  const std::uint64_t count = get4(bytes, 4);
  const std::uint64_t directory = get4(bytes, 8);
  // The 64-bit operands keep this sum from wrapping, and passing it makes every entry read in the
  // loop below safe to index.
  if (directory + 16 * count > bytes.size()) {
    std::cerr << "make_wad: " << path << ": directory outside the file, skipped\n";
    return maps;
  }
  // True while the entries still belong to the latest marker; maps.back() is used only then, so it
  // always exists.
  bool inMap = false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = directory + 16 * i;
    Lump lump;
    std::memcpy(lump.name.data(), &bytes[at + 8], 8);
    const std::string name = nameText(lump.name);
    if (isMarker(name)) {
      maps.emplace_back();
      inMap = true;
      continue;
    }
    // The first foreign lump ends the map. Later map lumps are ignored until another marker
    // appears, so a stray THINGS is not added to the wrong map.
    if (!inMap || !isMapLump(name)) {
      inMap = false;
      continue;
    }
    const std::uint64_t offset = get4(bytes, at);
    const std::uint64_t size = get4(bytes, at + 4);
    // Only this lump is dropped; the map stays open and its following lumps are still collected.
    if (offset + size > bytes.size()) {
      std::cerr << "make_wad: " << path << ": lump " << name << " outside the file, skipped\n";
      continue;
    }
    lump.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    maps.back().bytes += size;
    maps.back().lumps.push_back(std::move(lump));
  }
  return maps;
}

// Marker i (from 0): MAP01 to MAP99, then ExMy with the episode running fastest.
bool markerName(std::uint64_t i, std::array<char, 8>& name) {
  name.fill('\0');
  char text[16];
  if (i < 99) {
    std::snprintf(text, sizeof text, "MAP%02u", static_cast<unsigned>(i + 1));
  } else {
    const std::uint64_t j = i - 99;
    // The last name is E9M999: j = 8990 gives episode 1 + 8990 % 9 = 9 and map 1 + 8990 / 9 = 999.
    // At six characters it still fits the eight-byte field.
    if (j >= 9 * 999) return false;
    std::snprintf(text, sizeof text, "E%uM%u", static_cast<unsigned>(1 + j % 9),
                  static_cast<unsigned>(1 + j / 9));
  }
  std::memcpy(name.data(), text, std::strlen(text));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_wad OUT.WAD SCALE INPUT...   (an INPUT is a WAD or a folder)\n";
    return 2;
  }
  const std::string out = argv[1];
  const double scale = std::atof(argv[2]);
  // Written as a negated range so that NaN is refused too; text that is no number becomes 0 and is
  // refused as well.
  if (!(scale > 0 && scale <= 20)) {
    std::cerr << "make_wad: the scale must lie between 0 and 20\n";
    return 2;
  }

  std::vector<std::filesystem::path> inputs;
  for (int a = 3; a < argc; ++a) {
    const std::filesystem::path p = argv[a];
    if (std::filesystem::is_directory(p)) {
      std::vector<std::filesystem::path> found;
      for (const auto& e : std::filesystem::directory_iterator(p)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
        if (e.is_regular_file() && ext == ".WAD") found.push_back(e.path());
      }
      // Directory iteration has no specified order, so sorting gives the same WAD for the same
      // folder contents.
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else {
      inputs.push_back(p);
    }
  }
  std::vector<Map> maps;
  for (const auto& p : inputs) {
    auto more = mapsOf(p);
    maps.insert(maps.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  }
  // A map without data would not advance the position, and a list of only such maps would keep the
  // write loop from reaching its target.
  maps.erase(std::remove_if(maps.begin(), maps.end(), [](const Map& m) { return m.bytes == 0; }),
             maps.end());
  if (maps.empty()) {
    std::cerr << "make_wad: no maps found in the inputs\n";
    return 1;
  }

  const auto target = static_cast<std::uint64_t>(scale * static_cast<double>(kBytesPerScale));
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  if (!file) {
    std::cerr << "make_wad: cannot write " << out << "\n";
    return 1;
  }
  // Entries gather in memory while the lump data streams to the file, because the directory
  // follows the data.
  Bytes directory;
  // File offset of the next lump, starting just behind the 12-byte header.
  std::uint64_t position = 12;
  std::uint64_t mapCount = 0;
  auto addEntry = [&](const std::array<char, 8>& name, std::uint64_t offset, std::uint64_t size) {
    std::uint8_t entry[16];
    put4(entry, static_cast<std::uint32_t>(offset));
    put4(entry + 4, static_cast<std::uint32_t>(size));
    std::memcpy(entry + 8, name.data(), 8);
    directory.insert(directory.end(), entry, entry + 16);
  };

  file.write("PWAD\0\0\0\0\0\0\0\0", 12);  // the count and offset are filled in at the end
  // Tested between maps only, so the last map is written whole and may overshoot the target.
  while (position - 12 < target) {
    // Sources repeat in turn: with 3 of them, map number 3 uses source 0 again.
    const Map& map = maps[mapCount % maps.size()];
    std::array<char, 8> marker{};
    if (!markerName(mapCount, marker)) break;
    // The marker has size 0 and shares its offset with the map's first lump.
    addEntry(marker, position, 0);
    for (const Lump& lump : map.lumps) {
      addEntry(lump.name, position, lump.data.size());
      file.write(reinterpret_cast<const char*>(lump.data.data()),
                 static_cast<std::streamsize>(lump.data.size()));
      position += lump.data.size();
    }
    ++mapCount;
    // Offsets are stored in 32 bits, so writing stops 64 KiB short of 4 GiB; the map just written
    // is kept and the directory is still finished.
    if (position + directory.size() > 0xFFFF'0000ULL) {
      std::cerr << "make_wad: the WAD would pass 4 GiB; stopped\n";
      break;
    }
  }
  file.write(reinterpret_cast<const char*>(directory.data()),
             static_cast<std::streamsize>(directory.size()));
  std::uint8_t header[8];
  // Each entry takes 16 bytes, so this count includes the markers.
  put4(header, static_cast<std::uint32_t>(directory.size() / 16));
  put4(header + 4, static_cast<std::uint32_t>(position));
  file.seekp(4);
  file.write(reinterpret_cast<const char*>(header), 8);
  file.close();
  // Checked after close, which flushes the buffered data, so that a late write error is caught
  // too.
  if (!file) {
    std::cerr << "make_wad: writing " << out << " failed\n";
    return 1;
  }
  std::cout << "maps " << mapCount << " lumps " << directory.size() / 16 << " bytes "
            << position + directory.size() << " sources " << maps.size() << "\n";
  return 0;
}
