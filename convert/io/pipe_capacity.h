// Room in a pipe for its writer to run ahead of a reader that converts in bursts.
#pragma once

#include <cstddef>

namespace linejoin {

// Grows the buffer of the pipe `fd` reads to at least `bytes`, where the system allows that, so
// that a writer can fill a piece's worth while the reader converts the last: the two then work at
// once rather than in turn. Never shrinks it; anything but a pipe, or a pipe the system will not
// grow, is left as it is. Reads still return what has come, without waiting for more.
void MakeRoomInPipe(int fd, std::size_t bytes) noexcept;

}  // namespace linejoin
