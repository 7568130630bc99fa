// Writing a whole file so that it holds either its old content or all of the new, never a part.
#pragma once

#include <string>
#include <string_view>

namespace tolvmm::platform {

enum class FileText {
  bytes,  // written as they are
  text,   // line feeds become the system's line ends (CR LF on Windows)
};

// Writes contents to a new file beside path, has the system put it on the disk, and only then moves it over path; on
// any failure the new file is removed and path keeps what it held. A link at path stays a link (the file it leads to
// is replaced) and the file keeps its permissions, as for open_replacement; a device at path is written as it is. On
// false errno says why.
bool write_whole_file(const std::string& path, std::string_view contents, FileText form);

}  // namespace tolvmm::platform
