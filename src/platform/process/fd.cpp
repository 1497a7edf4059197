#include "platform/process/fd.hpp"

#include <unistd.h>

namespace platform {

void Fd::reset(int fd) {
    if (fd_ >= 0 && fd_ != fd) {
        // Linux closes the descriptor even when close() reports EINTR, so
        // there is nothing to retry.
        ::close(fd_);
    }
    fd_ = fd;
}

}  // namespace platform
