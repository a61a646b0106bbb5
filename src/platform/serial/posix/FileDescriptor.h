#pragma once

#include <unistd.h>

#include <utility>

namespace posixserial {

// Owns one file descriptor and closes it once.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        // Nothing useful can be done about a failing close of a descriptor we are dropping.
        if (fd_ >= 0) (void)::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

}  // namespace posixserial
