// Builds the census benchmark's zipped maps: COUNT zip archives in a folder, each holding one
// WAD of the inputs (taken in turn) under a name of its own, deflated; or with --one a single
// archive of COUNT such members.
//
//   make_zips OUT_FOLDER COUNT INPUT...        an INPUT is a WAD file or a folder of them
//   make_zips --one OUT.zip COUNT INPUT...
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

bool isWad(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".wad";
}

bool writeFile(const fs::path& path, const testsupport::Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (file.flush()) return true;
  std::cerr << "make_zips: " << path.string() << " could not be written\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool one = argc > 1 && std::string(argv[1]) == "--one";
  if (one) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::cerr << "usage: make_zips OUT_FOLDER COUNT INPUT...\n"
                 "       make_zips --one OUT.zip COUNT INPUT...\n";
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
  std::vector<testsupport::Bytes> wads;
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    wads.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The member of number i: the inputs in turn, each under a name of its own.
  const auto member = [&](long i, std::string& stem) {
    const std::size_t source = static_cast<std::size_t>(i) % inputs.size();
    char number[24];
    std::snprintf(number, sizeof number, "%04ld", i + 1);
    stem = std::string(number) + "-" + inputs[source].stem().string();
    return testsupport::deflatedEntry(stem + ".WAD", wads[source]);
  };

  if (one) {
    testsupport::ZipBuilder builder;
    std::string stem;
    for (long i = 0; i < count; ++i) builder.add(member(i, stem));
    const testsupport::Bytes bytes = builder.bytes();
    if (!writeFile(out, bytes)) return 1;
    std::cout << "archives 1 bytes " << bytes.size() << "\n";
    return 0;
  }
  fs::remove_all(out);
  fs::create_directories(out);
  std::uintmax_t written = 0;
  for (long i = 0; i < count; ++i) {
    std::string stem;
    const testsupport::ZipEntry entry = member(i, stem);
    const testsupport::Bytes bytes = testsupport::ZipBuilder().add(entry).bytes();
    if (!writeFile(out / (stem + ".zip"), bytes)) return 1;
    written += bytes.size();
  }
  std::cout << "archives " << count << " bytes " << written << "\n";
  return 0;
}
