// Builds the zero bomb of the benchmark: a zip archive of one deflated member, a WAD of one
// small map whose directory lies near 4 GiB, every byte between them zero. The archive is
// about 4 MB; the member inflates to the directory's offset and a little more.
//
//   make_bomb OUT.zip [DIRECTORY_OFFSET]     (default 4294901760, 4 GiB less 64 KiB)
//
// Prints the member's size and the archive's bytes.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putName(Bytes& out, const std::string& name) {
  for (std::size_t i = 0; i < 8; ++i)
    out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// Deflates what it is given into the file, keeping the CRC and both sizes.
class Deflater {
 public:
  explicit Deflater(std::ofstream& out) : out_(out) {
    deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  }
  ~Deflater() { deflateEnd(&stream_); }

  void add(const std::uint8_t* data, std::size_t size, bool last) {
    crc_ = crc32(crc_, data, static_cast<uInt>(size));
    size_ += size;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    do {
      stream_.next_out = block_.data();
      stream_.avail_out = static_cast<uInt>(block_.size());
      status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      const std::size_t made = block_.size() - stream_.avail_out;
      out_.write(reinterpret_cast<const char*>(block_.data()), static_cast<std::streamsize>(made));
      compressed_ += made;
    } while (stream_.avail_out == 0 || (last && status != Z_STREAM_END));
  }

  std::uint32_t crc() const { return static_cast<std::uint32_t>(crc_); }
  std::uint64_t size() const { return size_; }
  std::uint64_t compressed() const { return compressed_; }

 private:
  std::ofstream& out_;
  z_stream stream_{};
  uLong crc_ = crc32(0, nullptr, 0);
  std::uint64_t size_ = 0;
  std::uint64_t compressed_ = 0;
  std::array<std::uint8_t, 1 << 16> block_{};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_bomb OUT.zip [DIRECTORY_OFFSET]\n";
    return 2;
  }
  const std::uint64_t directory = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0xFFFF0000u;
  // Three things (player 1 start, a gargoyle, a wand crystal) under E1M1.
  Bytes head = {'P', 'W', 'A', 'D'};
  put(head, 2, 4);
  put(head, directory, 4);
  for (const std::uint16_t type : {1, 66, 10}) {
    put(head, 0, 6);
    put(head, type, 2);
    put(head, 7, 2);
  }
  if (directory < head.size() || directory > 0xFFFFFFFFu - 32) {
    std::cerr << "make_bomb: the directory must lie between " << head.size() << " and 4 GiB\n";
    return 2;
  }
  Bytes tail;
  put(tail, 12, 4);
  put(tail, 0, 4);
  putName(tail, "E1M1");
  put(tail, 12, 4);
  put(tail, 30, 4);
  putName(tail, "THINGS");

  const std::string name = "BOMB.WAD";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  Bytes local;
  put(local, 0x04034b50, 4);
  put(local, 20, 2);
  put(local, 0, 2);
  put(local, 8, 2);
  put(local, 0, 4);
  put(local, 0, 12);  // the CRC and the sizes, written once known
  put(local, name.size(), 2);
  put(local, 0, 2);
  local.insert(local.end(), name.begin(), name.end());
  out.write(reinterpret_cast<const char*>(local.data()),
            static_cast<std::streamsize>(local.size()));

  Deflater deflater(out);
  deflater.add(head.data(), head.size(), false);
  const std::vector<std::uint8_t> zeros(1 << 20, 0);
  for (std::uint64_t left = directory - head.size(); left > 0;) {
    const std::size_t part = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
    deflater.add(zeros.data(), part, false);
    left -= part;
  }
  deflater.add(tail.data(), tail.size(), true);

  Bytes sizes;
  put(sizes, deflater.crc(), 4);
  put(sizes, deflater.compressed(), 4);
  put(sizes, deflater.size(), 4);
  Bytes central;
  put(central, 0x02014b50, 4);
  put(central, 20, 2);
  put(central, 20, 2);
  put(central, 0, 2);
  put(central, 8, 2);
  put(central, 0, 4);
  central.insert(central.end(), sizes.begin(), sizes.end());
  put(central, name.size(), 2);
  put(central, 0, 12);  // extra, comment, disk, attributes
  put(central, 0, 4);   // the local header's offset
  central.insert(central.end(), name.begin(), name.end());
  const std::uint64_t centralAt = local.size() + deflater.compressed();
  put(central, 0x06054b50, 4);
  put(central, 0, 4);
  put(central, 1, 2);
  put(central, 1, 2);
  put(central, 46 + name.size(), 4);
  put(central, centralAt, 4);
  put(central, 0, 2);
  out.write(reinterpret_cast<const char*>(central.data()),
            static_cast<std::streamsize>(central.size()));
  out.seekp(14);
  out.write(reinterpret_cast<const char*>(sizes.data()),
            static_cast<std::streamsize>(sizes.size()));
  out.close();
  if (!out) {
    std::cerr << "make_bomb: " << argv[1] << " could not be written\n";
    return 1;
  }
  std::cout << "member " << deflater.size() << " bytes archive " << centralAt + central.size()
            << " bytes\n";
  return 0;
}
