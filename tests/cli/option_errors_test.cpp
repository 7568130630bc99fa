// tolvmm's words for a command line it cannot take: one line naming the option or argument and what is wrong, one
// pointing to the help, exit status 2, nothing on standard output; on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::kEol;

TEST(CliOptionErrorsTest, EachProblemIsOneLineNamingItThenThePointerToTheHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string commands = "the commands are list, menu, check, make, size and help";
  const Case cases[] = {
      // Unknown options, with the one most likely meant when there is one.
      {{"make", "--rom", "X"}, "unknown option --rom; did you mean --roms?"},
      {{"list", "--emu", "x"}, "unknown option --emu; did you mean --emulator?"},
      {{"list", "--no-numbr"}, "unknown option --no-numbr; did you mean --no-number?"},
      {{"list", "---roms", "x"}, "unknown option ---roms; did you mean --roms?"},
      {{"list", "-roms", "x"}, "unknown option -roms; did you mean --roms?"},
      {{"list", "--bogus"}, "unknown option --bogus"},
      {{"list", "--no-"}, "unknown option --no-"},  // the start of too many to choose from
      {{"list", "-qx"}, "unknown option -x"},
      // Values.
      {{"make", "--jobs", "abc"}, "--jobs takes a whole number from 1 to 1024, not 'abc'"},
      {{"make", "--jobs=0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"make", "--jobs", "1025"}, "--jobs takes a whole number from 1 to 1024, not '1025'"},
      {{"make", "--jobs", "-3"}, "--jobs takes a whole number from 1 to 1024, not '-3'"},
      {{"make", "--jobs", "0x10"}, "--jobs takes a whole number from 1 to 1024, not '0x10'"},
      {{"make", "--jobs", ""}, "--jobs needs a whole number from 1 to 1024"},
      {{"make", "--jobs"}, "--jobs needs a whole number from 1 to 1024"},
      {{"make", "--roms"}, "--roms needs a folder"},
      {{"make", "--out="}, "--out needs a file name"},
      {{"make", "--pad=banana"}, "--pad takes no value, but was given 'banana'"},
      {{"make", "--no-pad=1"}, "--no-pad takes no value, but was given '1'"},
      {{"list", "--save=yes"}, "--save takes no value, but was given 'yes'"},
      {{"list", "-q=1"}, "-q takes no value, but was given '1'"},
      // Commands.
      {{}, "no command given: list, menu, check, make, size or help"},
      {{"--roms", "x", "-q"}, "no command given: list, menu, check, make, size or help"},
      {{"frob"}, "unknown command 'frob'; " + commands},
      {{"mkae"}, "unknown command 'mkae'; did you mean make?"},
      {{"Make"}, "unknown command 'Make'; did you mean make?"},
      {{"help", "frob"}, "unknown command 'frob'; " + commands},
      {{"list", "menu"}, "unexpected argument 'menu' after list"},
      {{"list", "--", "--roms"}, "unexpected argument '--roms' after list"},
      {{"help", "make", "x"}, "unexpected argument 'x' after help make"},
      // The first problem in the order of the arguments is the one named.
      {{"frob", "--rom", "x"}, "unknown command 'frob'; " + commands},
      {{"list", "--rom", "x", "--jobs", "0"}, "unknown option --rom; did you mean --roms?"},
      {{"list", "--jobs", "0", "--rom", "x"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
  };
  for (const Case& c : cases) {
    std::string line = "tolvmm";
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    const auto r = fixtures::run_cli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tolvmm: " + c.message + kEol + "Try 'tolvmm --help'" + kEol);
    EXPECT_EQ(r.out, "");
  }
}

TEST(CliOptionErrorsTest, WhatLooksOddButIsTakenStillRuns) {
  fixtures::TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::write_text(dir.file("tolvmmw.ini"), "");
  const std::string roms = dir.file("roms");
  const std::string ini = dir.file("tolvmmw.ini");
  const std::vector<std::vector<std::string>> cases = {
      {"--roms", roms, "list", "--ini", ini, "-q"},           // options before the command
      {"list", "--roms=" + roms, "--ini=" + ini, "-qq"},      // values after "=", a cluster of short flags
      {"list", "--roms", roms, "--ini", ini, "--jobs", "1024", "--no-pad", "--pad", "--quiet"},
      {"list", "--ini", ini, "--roms", dir.file("nope"), "--roms", roms, "-q"},  // the later value counts
  };
  for (const auto& args : cases) {
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
