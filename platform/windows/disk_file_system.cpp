// The machine's own file system on Windows, through the wide (UTF-16) API. Drive letters,
// "\" and "/", and looking names up without regard to letter case are Windows' own, so a
// name goes to the system whole, once its code page 437 bytes are turned into UTF-16.

#include <windows.h>
#include <winioctl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files/disk_file.h"
#include "common/files/dos_names.h"
#include "common/files/file_system.h"
#include "common/files/windows_names.h"
#include "platform/platform.h"

namespace platform {
namespace {

using common::Access;
using common::DiskFile;
using common::DriveMap;
using common::Fault;
using common::FileSystem;
using common::hasStrayColon;
using common::makeMissingFile;
using common::nameFault;
using common::namesDevice;
using common::namesDeviceSpace;
using common::OpenFile;
using common::wideName;

// The failure table, from the errors that opening or creating a file gives.
Fault openFault(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Fault::PermissionDenied;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return Fault::PathNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return Fault::BadFileName;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_DISK_FULL:  // no room for the new entry
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_CANNOT_MAKE:
      return Fault::TooManyFiles;
    default:  // ERROR_ACCESS_DENIED (a folder, a read-only file), ERROR_WRITE_PROTECT
      return Fault::PathFileAccess;
  }
}

// A read or a write that the system refuses.
Fault transferFault(DWORD error) {
  switch (error) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
      return Fault::PermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Fault::DiskFull;
    default:
      return Fault::PathFileAccess;
  }
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&&) = delete;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  HANDLE handle_;
};

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

class DiskOpenFile final : public DiskFile {
 public:
  DiskOpenFile(Handle handle, const BY_HANDLE_FILE_INFORMATION& opened,
               Access access = Access::ReadOnly)
      : DiskFile({opened.dwVolumeSerialNumber,
                  (std::uint64_t{opened.nFileIndexHigh} << 32) | opened.nFileIndexLow},
                 (std::uint64_t{opened.nFileSizeHigh} << 32) | opened.nFileSizeLow),
        handle_(std::move(handle)),
        appending_(access == Access::Append) {}

 private:
  std::optional<Fault> lengthNow(std::uint64_t& bytes) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.get(), &size)) return Fault::PathFileAccess;
    bytes = static_cast<std::uint64_t>(size.QuadPart);
    return std::nullopt;
  }

  std::optional<Fault> readSome(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::size_t& got) override {
    OVERLAPPED position = at(offset);
    DWORD n = 0;
    if (!ReadFile(handle_.get(), out.data(), static_cast<DWORD>(out.size()), &n, &position)) {
      const DWORD error = GetLastError();
      if (error != ERROR_HANDLE_EOF) return transferFault(error);
      n = 0;  // the end of the file
    }
    got = n;
    return std::nullopt;
  }

  std::optional<Fault> writeSome(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                                 std::size_t& done) override {
    OVERLAPPED position = at(offset);
    DWORD n = 0;
    if (!WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, &position))
      return transferFault(GetLastError());
    done = n;
    return std::nullopt;
  }

  // Both offset words all ones: the system writes at the end the file has at that moment,
  // as for a handle opened for nothing but FILE_APPEND_DATA.
  std::optional<Fault> appendSome(std::span<const std::uint8_t> bytes, std::size_t& done) override {
    if (!appending_) return Fault::PathFileAccess;
    OVERLAPPED position{};
    position.Offset = 0xFFFFFFFFu;
    position.OffsetHigh = 0xFFFFFFFFu;
    DWORD n = 0;
    if (!WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, &position))
      return transferFault(GetLastError());
    done = n;
    return std::nullopt;
  }

  std::optional<Fault> cutOrGrow(std::uint64_t bytes) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
    if (!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end))
      return transferFault(GetLastError());  // a read-only channel: Path/File access error
    return std::nullopt;
  }

  Handle handle_;
  bool appending_;
};

// A name longer than the classic limit is handed over in its "\\?\" form, which is taken
// only as a full path.
std::wstring systemPath(const std::wstring& wide) {
  constexpr std::size_t kClassicLimit = MAX_PATH - 12;
  if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return wide;
  full.resize(written);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

class DiskFileSystem final : public FileSystem {
 public:
  std::unique_ptr<OpenFile> open(std::string_view name, Access access, Fault& fault) override {
    if (auto refused = nameFault(name)) {
      fault = *refused;
      return nullptr;
    }
    if (hasStrayColon(name)) {
      fault = Fault::BadFileName;
      return nullptr;
    }
    // A name that ends in a separator names a folder; a device is never opened, so that
    // nothing is read from a port or written to the console or the printer.
    if (name.back() == '\\' || name.back() == '/' || namesDevice(name) || namesDeviceSpace(name)) {
      fault = Fault::PathFileAccess;
      return nullptr;
    }
    const std::wstring path = systemPath(wideName(name));
    const bool write = access != Access::ReadOnly;
    // A WAD being read lets others (the report channel of this very program among them) open
    // it for writing. The report is appended to and shared for writing, with no byte-range
    // lock, so a second program adding to it is not refused; a file opened read-write lets
    // others only read it. A file that another program holds against that is a sharing
    // violation: "Permission denied".
    const DWORD rights = access == Access::Append
                             ? GENERIC_READ | FILE_WRITE_DATA | FILE_APPEND_DATA
                             : (write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ);
    const DWORD sharing =
        access == Access::ReadWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    Handle handle(CreateFileW(path.c_str(), rights, sharing, nullptr,
                              write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      const DWORD error = GetLastError();
      if (!write && error == ERROR_FILE_NOT_FOUND) return makeMissingFile();
      fault = openFault(error);
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      fault = Fault::PathFileAccess;
      return nullptr;
    }
    return std::make_unique<DiskOpenFile>(std::move(handle), information, access);
  }
};

// The UTF-16 form of a path of UTF-8 text, as the census is given its paths.
std::wstring utf8Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

// The system's own words for an error, without the full stop and line end behind them.
std::string errorText(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result =
      length != 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && std::string_view("\r\n.").find(result.back()) != std::string_view::npos)
    result.pop_back();
  return result;
}

std::unique_ptr<OpenFile> openedFile(Handle handle, std::string& reason) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle.get(), &information)) {
    reason = errorText(GetLastError());
    return nullptr;
  }
  return std::make_unique<DiskOpenFile>(std::move(handle), information);
}

}  // namespace

// Windows has drives of its own: a drive letter is never mapped to a folder here.
std::unique_ptr<FileSystem> makeDiskFileSystem(DriveMap) {
  return std::make_unique<DiskFileSystem>();
}

// Plain files named by paths (the census): the same open files as behind DOS-like names,
// without the name rules and the creation of missing files.
std::unique_ptr<OpenFile> openPlainFile(const std::string& path, std::string& reason) {
  const std::wstring name = systemPath(utf8Wide(path));
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    reason = errorText(GetLastError());
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "is a folder";
    return nullptr;
  }
  Handle handle(CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    reason = errorText(GetLastError());
    return nullptr;
  }
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    reason = "not a plain file";
    return nullptr;
  }
  return openedFile(std::move(handle), reason);
}

// The census names paths as the user typed them, and long ones as the file layer does: through
// their "\\?\" form.
PathKind pathKind(const std::string& path, std::string& reason) {
  const DWORD attributes = GetFileAttributesW(systemPath(utf8Wide(path)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    reason = errorText(GetLastError());
    return PathKind::Missing;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::Other;
}

bool readFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& reason) {
  const std::wstring pattern = systemPath(utf8Wide(joinPath(path, "*")));
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;  // the root of an empty drive
    reason = errorText(error);
    return false;
  }
  DWORD error = ERROR_NO_MORE_FILES;
  do {
    const std::wstring_view wide(data.cFileName);
    if (wide == L"." || wide == L"..") continue;
    FolderEntry entry;
    // wchar_t holds one UTF-16 unit on Windows.
    entry.name = common::utf8Text(std::u16string(wide.begin(), wide.end()));
    entry.exact =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr) != 0;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // Symbolic links and junctions lead elsewhere; other reparse points (a folder kept in
      // the cloud, a deduplicated one) are folders of their own.
      const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                        (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                         data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
      entry.kind = link ? FolderEntry::Kind::LinkToFolder : FolderEntry::Kind::Folder;
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &data) || (error = GetLastError()) != ERROR_NO_MORE_FILES);
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return true;
  reason = errorText(error);
  return false;
}

// A drive's current folder ("C:") takes a name without a separator: "C:\X.WAD" would be another
// file than "C:X.WAD".
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  const char letter = static_cast<char>(folder[0] | 0x20);
  const bool drive = folder.size() == 2 && last == ':' && letter >= 'a' && letter <= 'z';
  if (last == '\\' || last == '/' || drive) return folder + name;
  return folder + '\\' + name;
}

// A file of the temporary folder that the system deletes when it is closed.
std::unique_ptr<OpenFile> makeScratchFile(std::string& reason) {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"cen", 0, name) == 0) {
    reason = "no temporary file: " + errorText(GetLastError());
    return nullptr;
  }
  Handle handle(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!handle.valid()) {
    reason = "no temporary file: " + errorText(GetLastError());
    DeleteFileW(name);
    return nullptr;
  }
  // Sparse, so that what is never written takes no room; where the file system has no sparse
  // files (FAT) it is filled with zeros instead, which read the same.
  DWORD returned = 0;
  DeviceIoControl(handle.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  return openedFile(std::move(handle), reason);
}

}  // namespace platform
