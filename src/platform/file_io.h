#pragma once
// Small helpers over file descriptors shared by everything that writes files.
#include <expected>
#include <string>
#include <string_view>

namespace bw {

// "No space left on device (os error 28)": the form callers put into "{e}".
std::string os_error(int err);

// Writes every byte, retrying after interrupted calls. The error is the errno
// of the failed write.
std::expected<void, int> write_all(int fd, std::string_view bytes);

}  // namespace bw
