// Each call held as a copy of its arguments, told again in order.
#include "builder/deferred_report.h"

namespace tolvmm {

void DeferredReport::message(std::string_view text) {
  held_.push_back([t = std::string(text)](Reporter& r) { r.message(t); });
}

void DeferredReport::run_started(std::size_t games, std::size_t left_out) {
  held_.push_back([=](Reporter& r) { r.run_started(games, left_out); });
}

void DeferredReport::game_found(const std::string& file) {
  held_.push_back([=](Reporter& r) { r.game_found(file); });
}

void DeferredReport::game_prepared(const GameFacts& game) {
  held_.push_back([=](Reporter& r) { r.game_prepared(game); });
}

void DeferredReport::game_skipped(const std::string& file, SkipReason why) {
  held_.push_back([=](Reporter& r) { r.game_skipped(file, why); });
}

void DeferredReport::alert(const std::string& file, AlertKind kind) {
  held_.push_back([=](Reporter& r) { r.alert(file, kind); });
}

void DeferredReport::progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  held_.push_back([=](Reporter& r) { r.progress(done, total, bytes_written); });
}

void DeferredReport::setting_changed(const SettingChange& change) {
  held_.push_back([=](Reporter& r) { r.setting_changed(change); });
}

void DeferredReport::size_reported(const SizeReport& size) {
  held_.push_back([=](Reporter& r) { r.size_reported(size); });
}

void DeferredReport::file_left_behind(const std::string& path) {
  held_.push_back([=](Reporter& r) { r.file_left_behind(path); });
}

void DeferredReport::problem(const Problem& found) {
  held_.push_back([=](Reporter& r) { r.problem(found); });
}

void DeferredReport::rom_written(const std::string& path, std::uint64_t length) {
  held_.push_back([=](Reporter& r) { r.rom_written(path, length); });
}

void DeferredReport::part_written(const PartReport& part) {
  held_.push_back([=](Reporter& r) { r.part_written(part); });
}

void DeferredReport::run_ended(bool succeeded) {
  held_.push_back([=](Reporter& r) { r.run_ended(succeeded); });
}

void DeferredReport::replay(Reporter& reporter) {
  std::vector<std::function<void(Reporter&)>> held;
  held.swap(held_);
  for (const auto& call : held) call(reporter);
}

}  // namespace tolvmm
