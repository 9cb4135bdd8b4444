/*
 * Opens existing files for reading, makes scratch files for reading and writing, and loads
 * libraries, each returned as an object that owns its Windows handle and releases it when
 * destroyed. The opening functions take UTF-8 names, convert them to wide text, and on failure
 * return null with a readable reason. After that, the file object reports trouble as a Fault, with
 * an empty optional meaning success. Reads and writes carry their own offset, so callers need no
 * seek and no particular order of calls.
 */
#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/plain_files.h"

namespace common {

namespace {

std::wstring wide(const std::string& text) {
  // The conversion call fails on a zero length, so empty text is answered here.
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so the count includes no
  // terminator and the second call fills the string exactly.
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
  return result;
}

std::string errorText(DWORD error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result =
      length != 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  // The system allocated this buffer, so it is freed only after the text has been copied into
  // result.
  if (text != nullptr) ::LocalFree(text);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied", ready to stand inside a longer line.
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
    result.pop_back();
  return result;
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  // The 64-bit offset is split into halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

class PlainFile final : public OpenFile {
 public:
  explicit PlainFile(HANDLE handle) : handle_(handle) {}
  ~PlainFile() override { ::CloseHandle(handle_); }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  std::optional<Fault> length(std::uint64_t& bytes) override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) return Fault::PathFileAccess;
    bytes = static_cast<std::uint64_t>(size.QuadPart);
    return std::nullopt;
  }

  // Fills out as far as the file reaches. Reaching the end is no fault: the call succeeds with got
  // below out.size(), so callers must check got.
  std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                              std::size_t& got) override {
    got = 0;
    while (got < out.size()) {
      OVERLAPPED overlapped = at(offset + got);
      // A request is counted in 32 bits, so it is capped at 1 GiB; uncapped, 4 GiB would be cut to
      // 0 and look like the end of the file.
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 1u << 30));
      DWORD read = 0;
      if (!::ReadFile(handle_, out.data() + got, ask, &read, &overlapped)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        return Fault::PathFileAccess;
      }
      if (read == 0) break;
      got += read;
    }
    return std::nullopt;
  }

  std::optional<Fault> writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED overlapped = at(offset + done);
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data() + done, ask, &written, &overlapped)) {
        const DWORD error = ::GetLastError();
        return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? Fault::DiskFull
                                                                           : Fault::PathFileAccess;
      }
      // Success with nothing written counts as a full disk; without this the loop would never
      // advance.
      if (written == 0) return Fault::DiskFull;
      done += written;
    }
    return std::nullopt;
  }

  // Volume serial and file index together tell whether two handles reach the same file, whatever
  // their paths. A failed query gives a default identity.
  FileIdentity identity() const override {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle_, &information)) return {};
    // The high half is widened before the shift, which would be undefined on 32 bits: high 1 and
    // low 2 give 0x100000002.
    return {
        information.dwVolumeSerialNumber,
        static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
  }

 private:
  HANDLE handle_;
};

class LoadedLibrary final : public SharedLibrary {
 public:
  explicit LoadedLibrary(HMODULE module) : module_(module) {}
  ~LoadedLibrary() override { ::FreeLibrary(module_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  // Gives null for a name the library does not export. The address is usable only while this
  // object lives, since the destructor gives up the library.
  void* symbol(const char* name) override {
    const FARPROC address = ::GetProcAddress(module_, name);
    void* result = nullptr;
    static_assert(sizeof result == sizeof address);
    // Copies the bits because a function pointer has no portable cast to void*; the assertion
    // above ensures the sizes agree.
    std::memcpy(&result, &address, sizeof result);
    return result;
  }

 private:
  HMODULE module_;
};

}  // namespace

std::unique_ptr<OpenFile> openPlainFile(const std::string& path, std::string& reason) {
  const std::wstring name = wide(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    reason = errorText(::GetLastError());
    return nullptr;
  }
  // CreateFileW without backup semantics would refuse a folder with a misleading access error, so
  // folders are recognised first.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "is a folder";
    return nullptr;
  }
  // Full sharing lets other programs write, rename or delete the file while it is open, so its
  // length may change between calls.
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = errorText(::GetLastError());
    return nullptr;
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    reason = "not a plain file";
    return nullptr;
  }
  return std::make_unique<PlainFile>(handle);
}

std::unique_ptr<OpenFile> makeScratchFile(std::string& reason) {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  // With 0 as its number, GetTempFileNameW picks an unused name and creates an empty file there,
  // which the CreateFileW below reopens.
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
      ::GetTempFileNameW(folder, L"cen", 0, name) == 0) {
    reason = "no temporary file: " + errorText(::GetLastError());
    return nullptr;
  }
  // Nobody else can open the file meanwhile, and closing the handle, as PlainFile's destructor
  // does, deletes it.
  const HANDLE handle =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // The empty file already exists, so it is removed by hand. The reason is taken first, as the
  // deletion may replace the last error.
  if (handle == INVALID_HANDLE_VALUE) {
    reason = "no temporary file: " + errorText(::GetLastError());
    ::DeleteFileW(name);
    return nullptr;
  }
  return std::make_unique<PlainFile>(handle);
}

std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason) {
  const HMODULE module = ::LoadLibraryW(wide(name).c_str());
  if (module == nullptr) {
    reason = name + ": " + errorText(::GetLastError());
    return nullptr;
  }
  return std::make_unique<LoadedLibrary>(module);
}

// libarchive reads names as wide text on Windows; the thread's locale plays no part.
Utf8ThreadText::Utf8ThreadText() = default;
Utf8ThreadText::~Utf8ThreadText() = default;

// On Windows an interrupt ends the program as it stands; the progress line is not erased.
void eraseErrorLineWhenInterrupted() {}

bool standardOutputIsTerminal() { return ::_isatty(::_fileno(stdout)) != 0; }
bool standardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace common
