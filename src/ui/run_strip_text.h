// The run strip's words in both windows: how far a run is while it goes on, and how it ended once it is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvmm::ui {

enum class RunEnd { Done, Cancelled, Failed };

// A run that reached its end is done, even when Cancel came too late to stop it; one that stopped early was cancelled
// when Cancel had been asked for, and failed otherwise.
RunEnd run_end_of(bool succeeded, bool cancel_asked);

// "812 of 4096 games", and for Make Rom ", 3.2 MiB written".
std::string progress_text(std::size_t done, std::size_t total, std::uint64_t bytes_written);

// How the run ended, then the progress it had shown: "Cancelled: 812 of 4096 games, 3.2 MiB written". A run that is
// done has walked every game ("Done: 4096 of 4096 games"); one that ended before it counted any games has the word
// alone ("Failed"). A split run says how many menu ROMs it made (Make Rom) or planned (Check Size) in place of the
// bytes, which its log gives part by part: "Done: 12 of 12 games, 3 menu ROMs"; parts is 0 for a run that made one ROM
// as always, or none.
std::string run_end_text(RunEnd end, std::size_t done, std::size_t total, std::uint64_t bytes_written,
                         std::size_t parts = 0);

}  // namespace tolvmm::ui
