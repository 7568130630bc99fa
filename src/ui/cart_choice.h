// The cartridge's size and the split switch of both windows: the choices offered, and how the window's own settings
// file keeps them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builder/cartridge.h"

namespace tolvmm::ui {

// The sizes the list offers, smallest first; the last, the design's bound, is the default.
struct CartSizeChoice {
  const char* text;  // as the list shows it, and as cart_size_text names it in the log
  std::uint64_t bytes;
};
inline constexpr std::array<CartSizeChoice, 4> kCartSizeChoices = {{
    {"4 MiB", 4 * 1048576},
    {"8 MiB", 8 * 1048576},
    {"16 MiB", 16 * 1048576},
    {"32 MiB", kCartridgeBytes},
}};
inline constexpr std::size_t kDefaultCartChoice = kCartSizeChoices.size() - 1;

// The strip's captions; "&" marks the mnemonic (Alt+T to the list, Alt+P for the check box), letters no button uses.
inline constexpr const char* kCartSizeCaption = "Car&tridge";
inline constexpr const char* kSplitCaption = "S&plit";

// The keys in the window's own settings file (never tolvmmw.ini): the size as tolvmm's --cart-size takes it ("16M"),
// the switch as QSettings keeps a bool ("true", "false").
inline constexpr const char* kCartSizeKey = "cartridge/size";
inline constexpr const char* kSplitKey = "cartridge/split";

// The choice a stored size names: the default for nothing stored, and for a size that is none of the list's.
std::size_t cart_choice_of(std::string_view stored);
// What the file keeps for the choice: "4M" ... "32M".
std::string stored_cart_size(std::size_t choice);

bool split_of(std::string_view stored);
inline const char* stored_split(bool split) { return split ? "true" : "false"; }

// The run's cartridge for the strip's choices.
CartOptions cart_options(std::size_t choice, bool split);

}  // namespace tolvmm::ui
