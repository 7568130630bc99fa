// minizip's file access through our own file opening, so an archive opens by its UTF-8 name on every system.
#pragma once

#include <ioapi.h>

namespace platform {

// For unzOpen2_64, which is then given the archive's UTF-8 name as its const char* path.
zlib_filefunc64_def zip_io();

}  // namespace platform
