/*
 * Reads whole files up to a size limit and replaces files through a temporary sibling. write()
 * runs its steps in a fixed order and sends every failure before the rename through give_up(). Its
 * steps also ask injected(), which consults one process-wide hook, so a simulated failure takes
 * the same path as a real one.
 */
#include "platform/atomic_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/save_folder.hpp"

namespace zivolo {

namespace {

// The hook is built on first use, whatever the order of static initialisation. Nothing locks it,
// so change it only while no write is running.
AtomicFile::FaultHook& fault_hook() {
    static AtomicFile::FaultHook hook;
    return hook;
}

bool injected(AtomicFile::Step step, size_t written) {
    const auto& hook = fault_hook();
    return hook && hook(step, written);
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        const size_t chunk = std::min(AtomicFile::WRITE_CHUNK, size - written);
        if (injected(AtomicFile::Step::Write, written)) {
            // As a full disk would: half of this chunk lands, then the error.
            [[maybe_unused]] ssize_t partial = ::write(fd, data + written, chunk / 2);
            return false;
        }
        // The system may take fewer bytes than asked; the loop then goes on from the count it
        // returned. An interrupted call is repeated with the same chunk.
        ssize_t n = ::write(fd, data + written, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        written += static_cast<size_t>(n);
    }
    // The hook is asked once more with everything written. For 100000 bytes taken in full chunks
    // it sees 0, 65536 and 100000; for empty data this is its only Write call.
    return !injected(AtomicFile::Step::Write, written);
}

void sync_folder(const std::string& path) {
    if (injected(AtomicFile::Step::SyncFolder, 0)) return;
    SaveFolder::sync(SaveFolder::folder_of(path));
}

}  // namespace

void AtomicFile::set_fault_hook(FaultHook hook) {
    fault_hook() = std::move(hook);
}

std::optional<Bytes> AtomicFile::read(const std::string& path, size_t max_bytes) {
    if (path.empty()) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // These checks use the open descriptor, not the path, so they describe the very file that is
    // read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes data;
    data.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while we read it.
        if (data.size() + static_cast<size_t>(n) > max_bytes) {
            ::close(fd);
            return std::nullopt;
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

bool AtomicFile::write(const std::string& path, std::span<const uint8_t> data) {
    if (path.empty()) return false;
    // A rename works only within one file system, hence a name in the same folder. The name is
    // fixed, so two writes of one path must not overlap.
    const std::string tmp = path + ".tmp";
    if (injected(Step::Open, 0)) return false;
    // A leftover of an interrupted save is replaced; a link under that name
    // is removed rather than followed, so no other file is ever truncated.
    ::unlink(tmp.c_str());
    // O_EXCL makes the open fail if something has taken the name again since the unlink.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;

    // close_first is false once close() has been called, even if it failed: the descriptor number
    // may by then belong to another thread's file.
    auto give_up = [&](bool close_first) {
        if (close_first) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    if (!write_all(fd, data.data(), data.size())) return give_up(true);
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    if (injected(Step::Sync, data.size()) || ::fsync(fd) != 0) return give_up(true);
    if (injected(Step::Close, data.size())) return give_up(true);
    if (::close(fd) != 0) return give_up(false);
    if (injected(Step::Rename, data.size()) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        return give_up(false);
    }
    sync_folder(path);
    return true;
}

}  // namespace zivolo
