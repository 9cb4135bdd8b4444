// Builds the census benchmark's folder of zipped maps: COUNT zip archives, each holding one
// WAD of the inputs (taken in turn) under a name of its own, deflated.
//
//   make_zips OUT_FOLDER COUNT INPUT...      an INPUT is a WAD file or a folder of them
//
// Prints the number of archives and the bytes written.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

bool isWad(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".wad";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_zips OUT_FOLDER COUNT INPUT...\n";
    return 2;
  }
  const fs::path out = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  std::vector<fs::path> inputs;
  for (int i = 3; i < argc; ++i) {
    if (fs::is_directory(argv[i])) {
      for (const auto& entry : fs::directory_iterator(argv[i]))
        if (isWad(entry.path())) inputs.push_back(entry.path());
    } else {
      inputs.emplace_back(argv[i]);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty() || count <= 0) {
    std::cerr << "make_zips: no WADs to zip\n";
    return 1;
  }
  std::vector<Bytes> wads;
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    wads.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::remove_all(out);
  fs::create_directories(out);
  std::uintmax_t written = 0;
  for (long i = 0; i < count; ++i) {
    const std::size_t source = static_cast<std::size_t>(i) % inputs.size();
    char number[24];
    std::snprintf(number, sizeof number, "%04ld", i + 1);
    const std::string stem = std::string(number) + "-" + inputs[source].stem().string();
    const fs::path zip = out / (stem + ".zip");
    const Bytes& wad = wads[source];
    const auto bytes = testsupport::ZipBuilder()
                           .add(testsupport::deflatedEntry(
                               stem + ".WAD", testsupport::Bytes(wad.begin(), wad.end())))
                           .bytes();
    std::ofstream file(zip, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      std::cerr << "make_zips: " << zip.string() << " could not be written\n";
      return 1;
    }
    written += fs::file_size(zip);
  }
  std::cout << "archives " << count << " bytes " << written << "\n";
  return 0;
}
