// Test fixtures: temporary folders, and files and texts written and read back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/images.h"

namespace fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + the system's separator + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, const Bytes& bytes);
void write_text(const std::string& path, const std::string& text);

Bytes read_file(const std::string& path);
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);
void make_dir(const std::string& path);
// The names in a folder (without "." and ".."), sorted; empty when it cannot be listed.
std::vector<std::string> list_names(const std::string& folder);
// How many files this process has open (POSIX systems).
std::size_t open_descriptor_count();

// How many times what stands in text, overlapping ones counted.
int count_of(const std::string& text, const std::string& what);

// LF line ends turned into CR LF, for expected log texts.
std::string crlf(const std::string& text);

}  // namespace fixtures
