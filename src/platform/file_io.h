#pragma once
// Small helpers over file descriptors shared by everything that writes files.
#include <expected>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace bw {

// "No space left on device (os error 28)": the form callers put into "{e}".
std::string os_error(int err);

// Writes every byte, retrying after interrupted calls. The error is the errno
// of the failed write.
std::expected<void, int> write_all(int fd, std::string_view bytes);

// Copies everything `in` still has to `out`, in pieces, so a file of any size
// costs a fixed buffer. The error is the errno of the failed read or write.
std::expected<void, int> copy_all(int in, int out);

// Whether the file's permission bits let this process write it: the owner's
// bits for the owner (and for root, who could write anyway but should not
// replace a file its owner made read-only), the group's for a member of its
// group, the others' for everyone else.
bool permission_bits_allow_writing(const struct stat& st);

}  // namespace bw
