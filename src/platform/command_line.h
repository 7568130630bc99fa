// What a command-line program gets from its system: its arguments, the current folder, the console.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tolvmm::platform {

// The arguments in UTF-8, the program's name first. On Windows they are taken from the UTF-16 command line, since
// main's argv holds them in the ANSI code page, which cannot spell every name.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// path taken from the current folder, in the system's form; path itself when it is empty or cannot be made absolute.
std::string absolute_path(const std::string& path);

// absolute_path as a message names it: without "." and empty names ("/home/me/./cart//menu.gba" is
// "/home/me/cart/menu.gba") and without a final separator. ".." stays: a link before it decides where it leads.
std::string message_path(const std::string& path);

// The current folder with its final separator, in the system's form; empty when it cannot be known.
std::string current_folder();

// Has a console show the UTF-8 that the program prints (Windows); nothing elsewhere.
void use_utf8_console();

// Whether the stream goes to a terminal (a console on Windows), and how many columns that has (80 when it does not
// say).
bool is_terminal(std::FILE* stream);
int terminal_columns(std::FILE* stream);

}  // namespace tolvmm::platform
