// A game opened by the frame made ready for its pass: the opening's report told, mapper and database lookups.
#include "builder/prepare_game.h"

#include <utility>

#include "database/mappers.h"

namespace tolvmm {

namespace {

// The display name holds at most this many characters; only the first 29 after the extension cuts reach a title.
constexpr std::size_t kDisplayNameMax = 199;

}  // namespace

SourceResult prepare_game(const Run& run, VarsList& list, const std::string& name, OpenedGame& opened, bool use_vars,
                          PreparedGame& game) {
  game.display_name = name.substr(0, kDisplayNameMax);
  game.entry = DatabaseEntry{};
  opened.report.replay(run.reporter);
  if (opened.result != SourceResult::Opened) return opened.result;
  game.source = std::move(opened.source);
  opened.source = RomSource{};
  game.mapper = mapper_number(game.source.header.data(), game.source.header.size());
  if (use_vars && run.settings.usevars) lookup_variables(list, game.source.crc, game.entry);
  if (run.settings.lookupname) {
    lookup_name(list, game.source.crc, game.entry);
    if (game.entry.name_found) game.display_name = game.entry.name;
  }
  return SourceResult::Opened;
}

GameFacts facts_of(const std::string& name, const PreparedGame& game, const std::string& title) {
  GameFacts f;
  f.file = name;
  f.display_name = game.display_name;
  f.title = title;
  f.size = game.source.size;
  f.crc = game.source.crc;
  f.in_database = game.entry.in_database;
  f.has_vars = game.entry.has_vars;
  f.var1 = game.entry.var1;
  f.var2 = game.entry.var2;
  f.name_found = game.entry.name_found;
  f.database_name = game.entry.name;
  f.mapper = game.mapper;
  return f;
}

}  // namespace tolvmm
