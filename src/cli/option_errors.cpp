// What tolvmm says of a command line it cannot take, in place of the parser's own words.
#include "cli/option_errors.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <utility>

#include "cli/usage.h"

namespace tolvmm {

namespace {

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// The edits that turn a into b, a swap of two neighbours counting as one (the optimal string alignment distance).
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The name that was most likely meant: the only one that typed begins, else the only nearest one within a third of
// its length in edits (one at least). Empty when there is none, or several are as near.
std::string likely_meant(std::string_view typed, const std::vector<std::string>& names) {
  std::vector<std::string> starting;
  for (const std::string& n : names)
    if (n.size() > typed.size() && n.compare(0, typed.size(), typed) == 0) starting.push_back(n);
  if (starting.size() == 1 && typed.find_first_not_of('-') != std::string_view::npos) return starting.front();
  const std::size_t limit = std::max<std::size_t>(1, typed.size() / 3);
  std::string best;
  std::size_t best_distance = limit + 1;
  bool tied = false;
  for (const std::string& n : names) {
    const std::size_t distance = edit_distance(typed, n);
    if (distance < best_distance) {
      best = n;
      best_distance = distance;
      tied = false;
    } else if (distance == best_distance) {
      tied = true;
    }
  }
  return tied ? std::string{} : best;
}

std::string with_suggestion(std::string message, std::string_view typed, const std::vector<std::string>& names) {
  const std::string meant = likely_meant(typed, names);
  return meant.empty() ? message : message + "; did you mean " + meant + "?";
}

// "list, menu, check, make, size" and last_joint "help".
std::string listed(const std::vector<std::string>& names, const char* last_joint) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last_joint : ", ";
    text += names[i];
  }
  return text;
}

// The options that are not positionals, as CLI11 holds them.
class Options {
 public:
  explicit Options(const CLI::App& app)
      : options_(app.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
    for (const CLI::Option* o : options_)
      for (const std::string& name : o->get_lnames()) long_names_.push_back("--" + name);
  }
  // "--roms" (without a value) or "-q".
  const CLI::Option* find(std::string_view name) const {
    for (const CLI::Option* o : options_) {
      if (name.size() > 2 && name.substr(0, 2) == "--" && o->check_lname(std::string(name.substr(2)))) return o;
      if (name.size() == 2 && name[0] == '-' && name[1] != '-' && o->check_sname(std::string(name.substr(1))))
        return o;
    }
    return nullptr;
  }
  const std::vector<std::string>& long_names() const { return long_names_; }

 private:
  std::vector<const CLI::Option*> options_;
  std::vector<std::string> long_names_;
};

bool takes_value(const CLI::Option& option) { return option.get_expected_max() > 0; }

// What an option's value is, as "--roms needs a folder" says it.
std::string value_words(const CLI::Option& option) {
  const std::string& text = option.get_option_text();
  if (text == "DIR") return "a folder";
  if (text == "FILE") return "a file name";
  if (text == "N") return "a whole number from 1 to " + std::to_string(kMaxJobs);
  return "a value";
}

// What is wrong with the value given to an option that takes one; empty when nothing is. An empty argument of its own
// after a path option ("--roms ''") stands for no value, as though the option were not given.
std::string value_problem(std::string_view name, const CLI::Option& option, std::string_view value, bool attached) {
  const bool jobs = option.check_lname("jobs");
  if (value.empty() && (attached || jobs)) return std::string(name) + " needs " + value_words(option);
  unsigned count = 0;
  if (jobs && !parse_jobs(value, count))
    return std::string(name) + " takes " + value_words(option) + ", not " + in_quotes(value);
  return {};
}

// The command line read as CLI11 reads it: "--name=value", "--name value", clusters of short flags ("-qh"), "--"
// before arguments that are no options, and the positionals in order.
class Scan {
 public:
  Scan(const CLI::App& app, const std::vector<std::string>& args, std::vector<std::string> commands)
      : options_(app), args_(args), commands_(std::move(commands)) {
    commands_.emplace_back(kHelpCommand);
  }

  std::string problem() {
    bool options_end = false;
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      std::string problem;
      if (!options_end && arg == "--") {
        options_end = true;
      } else if (options_end || arg.size() < 2 || arg[0] != '-') {
        problem = positional(arg);
      } else if (arg[1] == '-') {
        problem = long_option(arg);
      } else {
        problem = short_options(arg);
      }
      if (!problem.empty()) return problem;
    }
    if (command_.empty()) return "no command given: " + listed(commands_, " or ");
    return {};
  }

 private:
  bool is_command(const std::string& word) const {
    return std::find(commands_.begin(), commands_.end(), word) != commands_.end();
  }

  std::string unknown_command(const std::string& word) const {
    const std::string message = "unknown command " + in_quotes(word);
    const std::string meant = likely_meant(word, commands_);
    if (!meant.empty()) return message + "; did you mean " + meant + "?";
    return message + "; the commands are " + listed(commands_, " and ");
  }

  std::string positional(const std::string& arg) {
    if (command_.empty()) {
      if (!is_command(arg)) return unknown_command(arg);
      command_ = arg;
      return {};
    }
    if (command_ == kHelpCommand && topic_.empty()) {
      if (!is_command(arg)) return unknown_command(arg);
      topic_ = arg;
      return {};
    }
    return "unexpected argument " + in_quotes(arg) + " after " + command_ + (topic_.empty() ? "" : " " + topic_);
  }

  std::string long_option(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const CLI::Option* option = options_.find(name);
    if (option == nullptr) return with_suggestion("unknown option " + name, name, options_.long_names());
    if (!takes_value(*option)) {
      if (equals == std::string::npos) return {};
      return name + " takes no value, but was given " + in_quotes(arg.substr(equals + 1));
    }
    if (equals != std::string::npos) return value_problem(name, *option, arg.substr(equals + 1), true);
    return next_value(name, *option);
  }

  // The next argument is the value, whatever it looks like, as CLI11 takes it.
  std::string next_value(const std::string& name, const CLI::Option& option) {
    if (next_ == args_.size()) return name + " needs " + value_words(option);
    return value_problem(name, option, args_[next_++], false);
  }

  // "-qh" is -q and -h; a value may follow a short option that takes one, in the same argument or the next.
  std::string short_options(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const std::string name = std::string("-") + arg[i];
      const CLI::Option* option = options_.find(name);
      if (option == nullptr) {
        // "-roms" was most likely meant as a long option; a letter within a cluster is named alone.
        const std::string typed = i == 1 ? arg.substr(0, arg.find('=')) : name;
        return with_suggestion("unknown option " + typed, typed, options_.long_names());
      }
      if (!takes_value(*option)) {
        if (i + 1 < arg.size() && arg[i + 1] == '=')
          return name + " takes no value, but was given " + in_quotes(arg.substr(i + 2));
        continue;
      }
      if (i + 1 < arg.size()) return value_problem(name, *option, arg.substr(i + 1), true);
      return next_value(name, *option);
    }
    return {};
  }

  Options options_;
  const std::vector<std::string>& args_;
  std::vector<std::string> commands_;  // help last
  std::size_t next_ = 0;
  std::string command_;
  std::string topic_;  // the command that help is asked about
};

}  // namespace

std::string argument_problem(const CLI::App& app, const std::vector<std::string>& args,
                             const std::vector<std::string>& commands) {
  return Scan(app, args, commands).problem();
}

bool parse_jobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return false;
  jobs = value;
  return true;
}

}  // namespace tolvmm
