// minizip's file access routed through open_file, so an archive opens by its UTF-8 name on every system.
#pragma once

#include <ioapi.h>

namespace tolvmm::platform {

// For unzOpen2_64, which is then given the archive's UTF-8 name as its const char* path.
zlib_filefunc64_def zip_io();

}  // namespace tolvmm::platform
