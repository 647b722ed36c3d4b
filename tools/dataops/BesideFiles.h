// Many small files written to one folder, each beside its name and renamed
// once whole, so a killed run leaves whole files and temporaries only. A
// flush per file costs more than the file itself: the folder's file system
// is synced once, when every file is written. Writers on worker threads
// start each file's writeback at once; a single thread that also reads
// leaves it to the kernel, for a start on the disk would stall its reads.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace nuvratools::dataops {

class CBesideFiles {
 public:
  // folder ends with a separator.
  explicit CBesideFiles(std::string folder, bool startWriteback = true)
      : m_folder(std::move(folder)),
        m_suffix("." + std::to_string(::getpid()) + ".tmp"),
        m_startWriteback(startWriteback) {}

  bool Write(const std::string& name, std::string_view content, std::string& error) {
    const std::string target = m_folder + name, temp = m_folder + "." + name + m_suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Failed("cannot be created", temp, error);
    bool ok = true;
    for (std::size_t done = 0; ok && done < content.size();) {
      const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += static_cast<std::size_t>(n);
    }
    if (!ok) Failed("cannot be written", temp, error);
    // The disk starts on it now; the closing sync waits for the tail only.
    if (ok && m_startWriteback) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0 && ok) ok = Failed("cannot be written", temp, error);
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0)
      ok = Failed("cannot replace", target, error);
    if (!ok) ::unlink(temp.c_str());
    return ok;
  }

  // The written files on disk.
  bool Sync(std::string& error) {
    const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed("cannot be opened", m_folder, error);
    const bool ok = ::syncfs(fd) == 0;
    if (!ok) Failed("cannot be flushed to disk", m_folder, error);
    ::close(fd);
    return ok;
  }

 private:
  static bool Failed(const char* what, const std::string& path, std::string& error) {
    error = "\"" + path + "\" " + what + ": " + std::strerror(errno);
    return false;
  }

  std::string m_folder, m_suffix;
  bool m_startWriteback;
};

}  // namespace nuvratools::dataops
