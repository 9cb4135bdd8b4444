/*
 * Maps file numbers to open files and turns faults into Failure exceptions that carry the
 * operation and the number. openFile fills channels_; the length, read and write calls go through
 * channel(), which throws when the number is not open. Closing erases the entry and with it the
 * owned OpenFile.
 */
#include "common/files.h"

namespace common {

struct Files::Channel {
  std::unique_ptr<OpenFile> file;
};

Files::Files(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
Files::~Files() = default;

void Files::openFile(std::string_view name, int number, Access access) {
  // The fault reported if open returns null without setting one.
  Fault fault = Fault::PathFileAccess;
  auto file = fileSystem_.open(name, access, fault);
  if (!file) throw Failure(fault, {Operation::OpenFile, static_cast<std::uint16_t>(number)});
  auto entry = std::make_unique<Channel>();
  entry->file = std::move(file);
  // Reached only after a successful open: a failed one leaves the number's earlier file in place,
  // a successful one replaces and destroys it.
  channels_[number] = std::move(entry);
}

std::uint64_t Files::fileLength(int number) {
  std::uint64_t bytes = 0;
  if (auto fault = channel(number, Operation::FileLength).file->length(bytes))
    throw Failure(*fault, {Operation::FileLength, static_cast<std::uint16_t>(number)});
  return bytes;
}

void Files::readBytesAt(int number, std::uint64_t, std::span<std::uint8_t> out) {
  channel(number, Operation::ReadBytes);
  for (auto& b : out) b = 0;
}

std::uint8_t Files::readByteAt(int number, std::uint64_t position) {
  std::uint8_t byte = 0;
  readBytesAt(number, position, std::span<std::uint8_t>(&byte, 1));
  return byte;
}

void Files::writeBytesAt(int number, std::uint64_t, std::span<const std::uint8_t>) {
  channel(number, Operation::WriteBytes);
}

void Files::closeFile(int number) { channels_.erase(number); }
void Files::closeAll() { channels_.clear(); }
bool Files::isOpen(int number) const { return channels_.count(number) != 0; }

FileIdentity Files::identity(int number) const {
  auto it = channels_.find(number);
  // A number that is not open gives a default identity here, not a Failure.
  return it == channels_.end() ? FileIdentity{} : it->second->file->identity();
}

Files::Channel& Files::channel(int number, Operation operation) {
  auto it = channels_.find(number);
  if (it == channels_.end())
    throw Failure(Fault::BadFileNameOrNumber, {operation, static_cast<std::uint16_t>(number)});
  return *it->second;
}

}  // namespace common
